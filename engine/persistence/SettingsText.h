#pragma once

#include <juce_core/juce_core.h>

namespace talvora
{
/** How the stored settings are read from and written as text. */
namespace SettingsText
{
    /** Like C's atoi (leading white space, an optional sign, then digits; 0
        when there is no number), but saturating at the int range instead of
        overflowing. */
    int parseInteger (const juce::String& text) noexcept;

    /** True exactly when the text reads as the integer 1. */
    bool parseBoolean (const juce::String& text) noexcept;

    /** The decimal reading of the text (its leading number; 0 when there is
        none), narrowed to float. False when the result is not finite
        ("nan", "inf", or too large for a float): the caller keeps its value. */
    bool parseFloat (const juce::String& text, float& result) noexcept;

    juce::String formatInteger (int value);
    juce::String formatBoolean (bool value);

    /** General notation with at most six significant digits: 100.0 gives
        "100", 0.5 gives "0.5", 1.0e-7 gives "1e-07". */
    juce::String formatFloat (float value);
}
}
