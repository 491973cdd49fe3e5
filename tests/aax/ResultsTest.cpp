/*
 * Tests the names given to AAX result codes, the message texts built by the library's exception
 * types, and how AAX_CheckedResult throws and traces when given an error code. Codes outside the
 * named range, or in its gaps, get a fixed unknown name.
 */
#include "HostSession.h"
#include "aax/AAX_Exception.h"

#include <gtest/gtest.h>

namespace
{
TEST (AaxResults, Names)
{
    struct Case { AAX_Result code; const char* name; };
    // Only codes from −20001 to −20046 are named, with gaps such as −20029. Everything outside
    // that range is unknown.
    const Case cases[] = {
        { 0, "AAX_SUCCESS" },
        { -20001, "AAX_ERROR_INVALID_PARAMETER_ID" },
        { -20007, "AAX_ERROR_INVALID_CHUNK_ID" },
        { -20017, "AAX_ERROR_FIELD_TYPE_DOES_NOT_SUPPORT_DIRECT_ACCESS" },
        { -20028, "AAX_RESULT_NEW_PACKET_POSTED" },
        { -20030, "AAX_ERROR_PLUGIN_NULL_PARAMETER" },
        { -20046, "AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW" },
        { -20029, "<unknown error code>" },
        { 1, "<unknown error code>" },
        { -20000, "<unknown error code>" },
        { -20047, "<unknown error code>" },
        { -333, "<unknown error code>" },
        { int32_t (0x80000004u), "<unknown error code>" },
        { int32_t (0x8000FFFFu), "<unknown error code>" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ (c.name, GetResultName (c.code)) << c.code;

    int named = 0;
    // The 46 codes from −20046 to −20001 include one gap, so 45 are named.
    for (AAX_Result code = -20046; code <= -20001; ++code)
        named += std::string (GetResultName (code)) != "<unknown error code>";
    EXPECT_EQ (45, named);
}

TEST (AaxExceptions, Messages)
{
    struct Case { AAX::Exception::Any error; const char* message; };
    // The message is the text, then " func:" with the function if it is not empty, then " line:"
    // with the line if it is not empty. A ResultError's message is the code's name followed by the
    // code in brackets.
    const Case cases[] = {
        { AAX::Exception::Any ("x", "", "12"), "x line:12" },
        { AAX::Exception::Any ("x", "f", ""), "x func:f" },
        { AAX::Exception::Any ("x", "f", "12"), "x func:f line:12" },
        { AAX::Exception::Any ("x"), "x" },
        { AAX::Exception::ResultError (-20042), "AAX_ERROR_UNKNOWN_EXCEPTION (-20042)" },
        { AAX::Exception::ResultError (-333), "<unknown error code> (-333)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.message, c.error.What());

    const AAX::Exception::ResultError error (-20004);
    // A copy keeps both the result and its message.
    const AAX::Exception::ResultError copy (error);
    EXPECT_EQ (-20004, copy.Result());
    EXPECT_EQ ("AAX_ERROR_NULL_OBJECT (-20004)", copy.What());
}

TEST (AaxCheckedResult, ThrowsTracedResultErrorsForAnythingButSuccess)
{
    aaxtest::HostSession session;
    AAX_CheckedResult result;

    // Assigning success neither throws nor traces.
    EXPECT_NO_THROW (result = AAX_SUCCESS);
    EXPECT_TRUE (session.traces().empty());

    try
    {
        // Assigning an error traces at 0x04000000 and then throws a ResultError that carries the
        // code.
        result = AAX_ERROR_NULL_OBJECT;
        FAIL() << "no exception";
    }
    catch (const AAX::Exception::ResultError& error)
    {
        EXPECT_EQ (-20004, error.Result());
    }
    const std::vector<aaxtest::HostSession::Line> expected { { 0x04000000, "AAX_CheckedResult - throwing AAX_ERROR_NULL_OBJECT (-20004)" } };
    EXPECT_EQ (expected, session.traces());
    // The failed code is not kept as the current value, but LastError records it.
    EXPECT_EQ (0, result.Current());
    EXPECT_EQ (-20004, result.LastError());
}
}
