/*
 * Implements the library string over a std::string, with number writing and reading that do not
 * depend on the locale.
 */
#include "aax/AAX_CString.h"

#include <charconv>
#include <cstring>
#include <locale>
#include <sstream>

AAX_CString::AAX_CString (const char* newText)
{
    Set (newText);
}

AAX_CString::AAX_CString (const AAX_IString& other)
{
    Set (other.Get());
}

AAX_CString& AAX_CString::operator= (const AAX_CString& other)
{
    if (this != &other)
        text = other.text;
    return *this;
}

uint32_t AAX_CString::Length() const { return uint32_t (text.size()); }

uint32_t AAX_CString::MaxLength() const { return 0xFFFFFFFEu; }

const char* AAX_CString::Get() const { return text.c_str(); }

void AAX_CString::Set (const char* newText)
{
    // Hosts may hand over a null text; it reads as the empty text.
    if (newText == nullptr)
        text.clear();
    else if (newText != text.c_str())
        text.assign (newText);
}

AAX_IString& AAX_CString::AssignText (const char* newText)
{
    Set (newText);
    return *this;
}

AAX_IString& AAX_CString::AssignString (const AAX_IString& other)
{
    Set (other.Get());
    return *this;
}

void AAX_CString::Erase (uint32_t position, uint32_t count)
{
    // A position past the end is ignored, since std::string::erase would throw there.
    if (position < text.size())
        text.erase (position, count);
}

void AAX_CString::AppendNumber (double value)
{
    // to_chars never consults the locale, so a decimal-comma host still gets "0.500".
    char buffer[400];
    // 400 bytes hold any double in fixed form: the largest has 309 integer digits, plus a sign, a
    // point and 3 decimals.
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, 3);
    text.append (buffer, result.ptr);
}

bool AAX_CString::ToDouble (double* value) const
{
    std::istringstream stream (text);
    // With the classic locale, "0,5" reads as 0 and the comma is left over, so the call still
    // succeeds.
    stream.imbue (std::locale::classic());
    double read = 0.0;
    stream >> read;
    const bool ok = ! stream.fail();

    if (value != nullptr)
        *value = ok ? read : 0.0;
    return ok;
}

void AAX_CString::CopyPrefix (uint32_t count, AAX_IString& target) const
{
    target.Set (text.substr (0, count).c_str());
}
