/*
 * Parses a value box's text into a number: it trims spaces, drops leading '+' signs, maps "-inf"
 * to the given bottom value, then takes the leading run of digits, points, commas and minus signs
 * plus any exponent. The number counts only when nothing but the unit follows it.
 */
#include "ui/widgets/TypedNumber.h"

namespace talvora
{
namespace
{
/** The length of the exponent ("e3", "E-2") at the start of a text, 0 when there is none. */
int exponentLength (const juce::String& text)
{
    if (! text.startsWithIgnoreCase ("e"))
        return 0;
    const int sign = text[1] == '+' || text[1] == '-' ? 1 : 0;
    const int digits = text.substring (1 + sign).initialSectionContainingOnly ("0123456789").length();
    // An "e" without digits ("1e") is no exponent, so it stays trailing text and the parse fails.
    return digits > 0 ? 1 + sign + digits : 0;
}
}

std::optional<double> readTypedNumber (const juce::String& text, const juce::String& unit,
                                       std::optional<double> minusInfinity)
{
    auto t = text.trim();
    while (t.startsWithChar ('+'))
        t = t.substring (1);

    const auto trimmedUnit = unit.trim();
    const auto onlyTheUnitAfter = [&trimmedUnit] (const juce::String& rest)
    {
        const auto r = rest.trim();
        // With an empty unit, only nothing may follow the number.
        return r.isEmpty() || (trimmedUnit.isNotEmpty() && r.equalsIgnoreCase (trimmedUnit));
    };

    if (minusInfinity.has_value() && t.startsWithIgnoreCase ("-inf"))
        return onlyTheUnitAfter (t.substring (4)) ? minusInfinity : std::nullopt;

    auto number = t.initialSectionContainingOnly ("0123456789.,-");
    if (! number.containsAnyOf ("0123456789"))
        return std::nullopt;
    // For "2e3 Hz" with unit "Hz", the run "2" grows to "2e3", and " Hz" then passes the unit
    // check.
    number = t.substring (0, number.length() + exponentLength (t.substring (number.length())));
    if (! onlyTheUnitAfter (t.substring (number.length())))
        return std::nullopt;
    return number.getDoubleValue();
}
}
