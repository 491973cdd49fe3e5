/*
 * Routes trace text and assertion reports to the host services, and does nothing while
 * hostServices is null.
 */
#include "aax/AAX_Trace.h"

#include "aax/AAX_VHostServices.h"

#include <cstdarg>
#include <cstdio>

AAX_VHostServices* hostServices = nullptr;

AAX_Result AAXTrace (int32_t priority, const char* format, ...)
{
    // Reading the global once means the null check and the Trace call below use the same pointer.
    AAX_VHostServices* services = hostServices;
    if (services == nullptr)
        return AAX_SUCCESS;

    // vsnprintf never writes past the buffer and always ends it with a NUL.
    char text[512];
    va_list arguments;
    va_start (arguments, format);
    std::vsnprintf (text, sizeof (text), format, arguments);
    va_end (arguments);

    return services->Trace (priority, text);
}

void AAXReportAssertion (const char* sourceLabel, int32_t line, const char* condition)
{
    if (AAX_VHostServices* services = hostServices)
        services->ReportAssertion (sourceLabel, line, condition, 1);
}
