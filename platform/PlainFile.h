#pragma once

#include <juce_core/juce_core.h>

namespace talvora
{
/** True for a regular file, after following links. A pipe, a device or a
    socket under a content file's name is not one: opening a pipe waits for a
    writer that never comes, and a device such as /dev/zero never ends, so
    the product reads neither. */
bool isPlainFile (const juce::File& file);

/** The file with every link on its path resolved, so that two names of one
    folder compare equal; the file as given when it cannot be resolved (for
    one that does not exist). */
juce::File resolvedFile (const juce::File& file);
}
