#include "engine/ModelFile.h"

#include <cmath>
#include <cstdio>

namespace talvora
{
namespace
{
/** Splits at every comma; empty pieces count. */
juce::StringArray splitAtCommas (const juce::String& line)
{
    juce::StringArray pieces;
    int start = 0;
    for (;;)
    {
        const int comma = line.indexOfChar (start, ',');
        if (comma < 0)
        {
            pieces.add (line.substring (start));
            return pieces;
        }
        pieces.add (line.substring (start, comma));
        start = comma + 1;
    }
}

float readValue (const juce::String& piece)
{
    const auto value = (float) piece.getDoubleValue();
    return std::isfinite (value) ? value : 0.0f;
}

/** Lines end at a line feed, a carriage return, or both. */
juce::StringArray splitLines (const juce::String& text)
{
    juce::StringArray lines;
    auto p = text.getCharPointer();
    auto lineStart = p;
    for (;;)
    {
        const auto c = *p;
        if (c == 0 || c == '\n' || c == '\r')
        {
            lines.add (juce::String (lineStart, p));
            if (c == 0)
                break;
            ++p;
            if (c == '\r' && *p == '\n')
                ++p;
            lineStart = p;
            if (*p == 0)
                break;
            continue;
        }
        ++p;
    }
    return lines;
}
}

std::optional<ModelFile::Times> ModelFile::parse (const juce::String& text)
{
    Times times {};
    int position = 0;
    for (const auto& line : splitLines (text))
    {
        if (line.isEmpty())
            continue;
        const auto pieces = splitAtCommas (line);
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
