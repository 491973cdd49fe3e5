/*
 * Converts settings to and from text. Integers parse like atoi but saturate at the int limits. A
 * boolean is true only for the integer 1. Floats are refused when they are not finite or are
 * beyond the float range, and they are written in the classic locale, so the decimal point never
 * depends on the user's locale.
 */
#include "engine/persistence/SettingsText.h"

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace talvora
{
int SettingsText::parseInteger (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    // Accumulate towards the sign's limit so that -2147483648 is exact.
    int64_t magnitude = 0;
    const int64_t limit = negative ? -(int64_t) std::numeric_limits<int>::min()
                                   : (int64_t) std::numeric_limits<int>::max();
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        magnitude = magnitude * 10 + (int64_t) (*p - '0');
        // Stopping at the limit also keeps the 64-bit sum from overflowing on long digit runs:
        // "99999999999" stops at the tenth digit and gives 2147483647.
        if (magnitude >= limit)
        {
            magnitude = limit;
            break;
        }
    }

    return (int) (negative ? -magnitude : magnitude);
}

bool SettingsText::parseBoolean (const juce::String& text) noexcept
{
    return parseInteger (text) == 1;
}

bool SettingsText::parseFloat (const juce::String& text, float& result) noexcept
{
    const double value = text.getDoubleValue();
    // The check is made on the double before narrowing: 1e39 is finite as a double but would turn
    // into infinity as a float.
    if (! std::isfinite (value) || std::abs (value) > (double) std::numeric_limits<float>::max())
        return false;
    result = (float) value;
    return true;
}

juce::String SettingsText::formatInteger (int value)
{
    return juce::String (value);
}

juce::String SettingsText::formatBoolean (bool value)
{
    return value ? "1" : "0";
}

juce::String SettingsText::formatFloat (float value)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream.precision (6);
    stream << (double) value;
    return juce::String (stream.str());
}
}
