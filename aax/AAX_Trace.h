#pragma once

#include "aax/AAX_Results.h"

#include <cstdint>

class AAX_VHostServices;

/** The process-wide host services: null before ACFStartup and after
    ACFShutdown. Set and cleared only by those two exports. */
extern AAX_VHostServices* hostServices;

constexpr int32_t AAX_TRACE_PRIORITY_CHECKED_RESULT = 0x04000000;
constexpr int32_t AAX_TRACE_PRIORITY_ERROR = 0x08000000;

/** Formats the text printf-style into a 512-byte stack buffer (longer text
    is cut to 511 bytes) and hands it to the host's trace; 0 without host
    services. */
AAX_Result AAXTrace (int32_t priority, const char* format, ...)
#if defined(__GNUC__)
    __attribute__ ((format (printf, 2, 3)))
#endif
    ;

/** Reports a failed check to the host (flag 1) and goes on; nothing
    without host services. */
void AAXReportAssertion (const char* sourceLabel, int32_t line, const char* condition);
