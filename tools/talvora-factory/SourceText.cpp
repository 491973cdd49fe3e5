/*
 * Text helpers for the factory source readers. They strip comments, check numbers strictly, check
 * names and format every complaint as "path:line: message". readLines reads a file as lines only
 * after checking its size and its UTF-8.
 */
#include "tools/talvora-factory/SourceText.h"
#include "engine/persistence/ModelFile.h"
#include "platform/PlainFile.h"

#include <cmath>

namespace talvora
{
juce::String SourceText::withoutComment (const juce::String& line)
{
    return line.upToFirstOccurrenceOf ("#", false, false).trim();
}

bool SourceText::parseNumber (const juce::String& text, double& out)
{
    const auto t = text.trim();
    auto p = t.getCharPointer();
    auto digits = [&p]
    {
        int n = 0;
        while (juce::CharacterFunctions::isDigit (*p))
        {
            ++p;
            ++n;
        }
        return n;
    };

    // The scan accepts only a sign, digits, an optional "." with a fraction and an optional
    // exponent. "1.", ".5" and "-2e3" pass, while ".", "1e", "0x10" and "5 ms" fail.
    if (*p == '+' || *p == '-')
        ++p;
    int mantissa = digits();
    if (*p == '.')
    {
        ++p;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (digits() == 0)
            return false;
    }
    // Anything left after the number, such as a unit, makes the text no number.
    if (! p.isEmpty())
        return false;

    // The framework's reading of a decimal does not depend on the C locale.
    out = t.getDoubleValue();
    // A result that is not finite is refused even when its syntax is valid.
    return std::isfinite (out);
}

bool SourceText::isPlainName (const juce::String& name)
{
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || (*p >= 0x7f && *p < 0xa0) || *p == '\\')
            return false;
    return true;
}

juce::String SourceText::where (const juce::File& file, int line, const juce::String& message)
{
    return file.getFullPathName() + (line > 0 ? ":" + juce::String (line) : juce::String()) + ": " + message;
}

bool SourceText::readLines (const juce::File& file, juce::StringArray& lines, juce::StringArray& errors)
{
    // A source is a page of text; a pipe, a device or a huge file in its
    // place is not read.
    const auto read = readPlainFile (file, ModelFile::maxFileSize);
    if (! read.has_value())
    {
        errors.add (where (file, 0, "cannot be read"));
        return false;
    }
    const auto& data = *read;
    // The raw bytes are checked before any conversion, so text that is not valid UTF-8 is refused
    // instead of read.
    if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data.getData()), (int) data.getSize()))
    {
        errors.add (where (file, 0, "is not UTF-8 text"));
        return false;
    }
    lines = juce::StringArray::fromLines (data.toString());
    return true;
}
}
