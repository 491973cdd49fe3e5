#pragma once

#include "aax/AAX_Results.h"
#include "aax/AAX_Trace.h"

#include <exception>

/** Runs the body of an operation a host calls directly: an exception must
    never cross into the host, so any that escapes is traced under the
    operation's name and answered as AAX_ERROR_UNKNOWN_EXCEPTION. */
template <typename Body>
AAX_Result AAX_GuardHostCall (const char* operation, Body&& body) noexcept
{
    try
    {
        return body();
    }
    catch (const std::exception& error)
    {
        AAXTrace (AAX_TRACE_PRIORITY_ERROR, "%s exception caught: %s", operation, error.what());
    }
    catch (...)
    {
        AAXTrace (AAX_TRACE_PRIORITY_ERROR, "%s exception caught: unknown", operation);
    }
    return AAX_ERROR_UNKNOWN_EXCEPTION;
}
