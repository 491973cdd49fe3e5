#pragma once

#include <juce_core/juce_core.h>

namespace talvora
{
/** Helpers shared by the readers of the factory sources (preset recipes and
    model sources): lines without their comments, strict numbers, and the
    "file:line: message" form of every complaint. */
namespace SourceText
{
    /** The line without a "#" comment, trimmed. */
    juce::String withoutComment (const juce::String& line);

    /** A plain decimal: optional sign, digits with an optional fraction, an
        optional exponent, nothing else. Read the same in every locale. */
    bool parseNumber (const juce::String& text, double& out);

    /** "<path>:<line>: <message>" (line 0 leaves the line out). */
    juce::String where (const juce::File& file, int line, const juce::String& message);

    /** True for a name that can become the name of a content file: no
        control character and no backslash (the install keeps one line per
        file, and the checksum tool escapes a backslash). */
    bool isPlainName (const juce::String& name);

    /** The file's lines; false (with the complaint added) when it cannot be read as UTF-8 text. */
    bool readLines (const juce::File& file, juce::StringArray& lines, juce::StringArray& errors);
}
}
