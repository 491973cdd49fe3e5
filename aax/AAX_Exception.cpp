/*
 * Composes the library's exception messages and runs the checked-result guard: assigning a code to
 * AAX_CheckedResult calls Check, which throws a ResultError for any code outside the accepted set.
 */
#include "aax/AAX_Exception.h"

#include "aax/AAX_Trace.h"

namespace AAX::Exception
{
Any::Any (std::string whatWentWrong, std::string functionName, std::string lineText)
    : description (std::move (whatWentWrong)),
      function (std::move (functionName)),
      line (std::move (lineText)),
      message (description)
{
    // Description "x", function "f" and line "12" give "x func:f line:12"; empty parts are left
    // out.
    if (! function.empty())
        message += " func:" + function;
    if (! line.empty())
        message += " line:" + line;
}

ResultError::ResultError (AAX_Result code)
    : Any (std::string (GetResultName (code)) + " (" + std::to_string (code) + ")"),
      result (code)
{
}
}

AAX_CheckedResult& AAX_CheckedResult::operator= (AAX_Result result)
{
    current = result;
    Check();
    return *this;
}

void AAX_CheckedResult::Check()
{
    // Only AAX_SUCCESS is ever in the set, so every other code throws.
    if (accepted.count (current) != 0)
        return;

    const AAX::Exception::ResultError error (current);
    AAXTrace (AAX_TRACE_PRIORITY_CHECKED_RESULT, "AAX_CheckedResult - throwing %s", error.What().c_str());
    // The failing code stays readable through LastError, and current is reset to success before
    // the throw.
    lastError = current;
    current = AAX_SUCCESS;
    throw error;
}
