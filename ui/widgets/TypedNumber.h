#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace talvora
{
/** The number in a text typed into a value box. Around it may stand spaces;
    before it "+" signs; after it `unit` (any case, with or without a space).
    The number may carry an exponent ("2e3"). When `minusInfinity` is given,
    "-inf" stands for it. Any other text ("abc", "1k", "x5", "-", an empty
    box) holds no number: none. */
std::optional<double> readTypedNumber (const juce::String& text, const juce::String& unit = {},
                                       std::optional<double> minusInfinity = std::nullopt);
}
