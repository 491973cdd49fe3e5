/*
 * Parses text as a double and keeps it only if its magnitude fits a float; otherwise it writes
 * zero.
 */
#include "aax/AAX_CNumberDisplayDelegate.h"

#include <cmath>
#include <limits>

bool AAX_ReadFloatText (const AAX_CString& text, float* value)
{
    double read = 0.0;
    const bool ok = text.ToDouble (&read) && std::fabs (read) <= double (std::numeric_limits<float>::max());
    if (value != nullptr)
        *value = ok ? float (read) : 0.0f;
    return ok;
}
