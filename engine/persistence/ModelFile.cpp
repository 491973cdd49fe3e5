/*
 * Reads and writes the text form of a delay-time model without going through the process locale.
 * parse splits the text at line ends and commas and fills the 32 times in order through readValue.
 * format writes them back through formatValue as four lines of eight, which parse reads again.
 */
#include "engine/persistence/ModelFile.h"

#include "platform/PlainFile.h"

#include <charconv>
#include <cmath>

namespace talvora
{
float ModelFile::readValue (const juce::String& piece)
{
    const auto utf8 = piece.trimStart().toStdString();
    const char* first = utf8.data();
    const char* last = first + utf8.size();
    // std::from_chars accepts a leading minus but not a plus, so the plus is skipped here.
    if (first != last && *first == '+')
        ++first;

    double value = 0.0;
    // from_chars stops at the first character that is not part of the number, so "12.5 ms" reads
    // 12.5; no number, or one out of double range, gives 0.
    if (std::from_chars (first, last, value).ec != std::errc())
        return 0.0f;
    const auto narrowed = (float) value;
    // A double such as 1e300 parses but becomes infinite as a float, and so reads as 0.
    return std::isfinite (narrowed) ? narrowed : 0.0f;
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
        // Four full lines fill positions 0..31, so a fifth non-empty line finds position 32 and
        // fails.
        if (pieces.size() < valuesPerLine || position >= numTimes)
            return std::nullopt;
        for (int i = 0; i < valuesPerLine; ++i)
            times[(size_t) position++] = readValue (pieces[i]);
    }
    return times;
}

std::optional<ModelFile::Times> ModelFile::read (const juce::File& file)
{
    if (! isPlainFile (file) || file.getSize() > maxFileSize)
        return std::nullopt;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;
    return parse (in.readEntireStreamAsString());
}

juce::String ModelFile::formatValue (float value)
{
    // Six significant digits in general notation, with a point whatever the
    // process locale says.
    char buffer[32];
    // 32 bytes hold any six-digit general form of a float, sign and exponent included.
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), (double) value, std::chars_format::general, 6);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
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
