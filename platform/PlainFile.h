#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace talvora
{
/** True for a regular file, after following links. A pipe, a device or a
    socket under a content file's name is not one: opening a pipe waits for a
    writer that never comes, and a device such as /dev/zero never ends, so
    the product reads neither. */
bool isPlainFile (const juce::File& file);

/** The whole of a plain file (see isPlainFile) of at most maxBytes; nothing
    for anything else, for a larger file and for one that cannot be read. No
    more than maxBytes + 1 bytes are read, so a file that grows meanwhile is
    refused as well. */
std::optional<juce::MemoryBlock> readPlainFile (const juce::File& file, size_t maxBytes);

/** The file with every link on its path resolved, so that two names of one
    folder compare equal; the file as given when it cannot be resolved (for
    one that does not exist). */
juce::File resolvedFile (const juce::File& file);
}
