#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <optional>

namespace talvora
{
/** The text form of a model: 32 delay times in ms, written as four lines of
    eight values joined by ", ", each line ending in a single line feed. */
struct ModelFile
{
    static constexpr int numTimes = 32;
    static constexpr int valuesPerLine = 8;
    using Times = std::array<float, numTimes>;

    /** Parses a model's text. Empty lines are skipped; a line with fewer than
        eight comma-separated pieces or a fifth value line refuses the whole
        text. Pieces after the eighth are ignored, a piece without a number (or
        with a number that is not finite) reads as 0, and positions a short
        text leaves out are 0. */
    static std::optional<Times> parse (const juce::String& text);

    /** Files larger than this are not model files (a model takes a few hundred
        bytes); they are not read, so a large text file in a model folder costs
        no memory in every engine that scans the folder. */
    static constexpr juce::int64 maxFileSize = 1 << 20;

    /** Reads a model file; nothing when it is missing, not a plain file (a
        folder, a pipe, a device), too large, unreadable or malformed. */
    static std::optional<Times> read (const juce::File& file);

    /** A piece's leading number (after white space and an optional sign); 0
        when there is none or it is not finite as a float. Independent of the
        process locale: a host that sets a comma-decimal locale reads the same. */
    static float readValue (const juce::String& piece);

    /** The text of a model in the format parse() reads. */
    static juce::String format (const Times& times);

    /** One value as written: general notation with at most six significant
        digits and a decimal point, whatever the process locale. */
    static juce::String formatValue (float value);
};
}
