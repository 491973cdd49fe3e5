#pragma once

#include "aax/AAX_IString.h"

#include <string>

/** The library's string value: 8-bit bytes passed through unchanged. A null
    text anywhere reads as the empty text. */
class AAX_CString : public AAX_IString
{
public:
    AAX_CString() = default;
    AAX_CString (const char* text);
    AAX_CString (const AAX_CString& other) = default;
    explicit AAX_CString (const AAX_IString& other);
    AAX_CString& operator= (const AAX_CString& other);

    uint32_t Length() const override;
    uint32_t MaxLength() const override;
    const char* Get() const override;
    void Set (const char* text) override;
    AAX_IString& AssignText (const char* text) override;
    AAX_IString& AssignString (const AAX_IString& other) override;

    /** Removes count bytes from position on (fewer when the text ends first). */
    void Erase (uint32_t position, uint32_t count);

    /** Appends the value with exactly 3 decimals, whatever the process locale. */
    void AppendNumber (double value);

    /** Reads a number from the start of the text as a stream does (leading
        blanks skipped, trailing text ignored), whatever the process locale;
        false and 0 when there is none or it is out of range. */
    bool ToDouble (double* value) const;

    /** Sets target to the first count bytes (the whole text when shorter). */
    void CopyPrefix (uint32_t count, AAX_IString& target) const;

private:
    std::string text;
};
