/*
 * Maps a result code to its name from the result table, or to a fixed fallback string.
 */
#include "aax/AAX_Results.h"

const char* GetResultName (AAX_Result result)
{
    switch (result)
    {
#define AAX_NAME_RESULT(name, code) case code: return #name;
        AAX_RESULT_TABLE (AAX_NAME_RESULT)
#undef AAX_NAME_RESULT
        default: return "<unknown error code>";
    }
}
