/*
 * Reads and writes a fixed table of float times as comma-separated text, valuesPerLine values to a
 * line. parse fills the table in order, read feeds it a whole file, and format writes the table
 * back in the same layout.
 */
#include "engine/ModelFile.h"

#include <cmath>
#include <cstdio>

namespace talvora
{
namespace
{
float readValue (const juce::String& piece)
{
    // A value that parses to infinity or NaN is stored as 0, so the table holds only finite
    // numbers.
    const auto value = (float) piece.getDoubleValue();
    return std::isfinite (value) ? value : 0.0f;
}
}

std::optional<ModelFile::Times> ModelFile::parse (const juce::String& text)
{
    Times times {};
    int position = 0;
    // Lines end at a line feed, a carriage return, or both; every comma
    // splits a line, so empty pieces count.
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        if (line.isEmpty())
            continue;
        const auto pieces = juce::StringArray::fromTokens (line, ",", "");
        // A short line, or any line once the table is full, rejects the whole text; pieces past
        // valuesPerLine are ignored. Text with fewer lines still succeeds, with the rest left at
        // zero from Times {}.
        if (pieces.size() < valuesPerLine || position >= numTimes)
            return std::nullopt;
        for (int i = 0; i < valuesPerLine; ++i)
            times[(size_t) position++] = readValue (pieces[i]);
    }
    return times;
}

std::optional<ModelFile::Times> ModelFile::read (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return std::nullopt;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;
    return parse (in.readEntireStreamAsString());
}

juce::String ModelFile::formatValue (float value)
{
    char buffer[32];
    // %g keeps six significant digits: 0.1234567 is written as 0.123457, so a write and read back
    // may not match exactly.
    std::snprintf (buffer, sizeof (buffer), "%g", (double) value);
    return juce::String (buffer);
}

juce::String ModelFile::format (const Times& times)
{
    juce::String text;
    for (int line = 0; line < numTimes / valuesPerLine; ++line)
    {
        for (int i = 0; i < valuesPerLine; ++i)
        {
            if (i > 0)
                text << ", ";
            text << formatValue (times[(size_t) (line * valuesPerLine + i)]);
        }
        text << "\n";
    }
    return text;
}
}
