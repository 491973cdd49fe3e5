#pragma once

#include <juce_core/juce_core.h>
#include <cstddef>

namespace talvora
{
/** True when the bytes are well-formed UTF-8 text: every sequence complete
    and in its shortest form, no surrogate halves, nothing above U+10FFFF and
    no zero byte. JUCE's strings and parsers assume text like this; files
    read from disk are checked before they reach them. */
bool isValidUtf8 (const void* data, size_t numBytes) noexcept;

/** The same check on a string's own UTF-8 form (characters from numeric
    entities, for example, are not checked by the file check). */
bool isValidUtf8 (const juce::String& text) noexcept;
}
