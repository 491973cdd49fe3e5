#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace talvora
{
/** Writes a file through a temporary file in the same folder that is renamed
    over the target only when the whole write succeeded. On any failure the
    old file is left as it was and false is returned. A link is followed (the
    file it leads to is replaced, the link stays); a folder in the target's
    place is never replaced, nor is a read-only file; a replaced file keeps its
    permissions. */
bool writeFileAtomically (const juce::File& target,
                          const std::function<bool (juce::OutputStream&)>& write);
}
