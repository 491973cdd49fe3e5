#pragma once

#include "engine/parameters/SoundSettings.h"

namespace talvora
{
/** The ranges of the sound's values, as the host and the editor can set them:
    each value keeps to its host slot's range (gains to the gains that range
    gives, the tempo-sync fraction to whole numbers). A value no slot carries
    keeps to the range of the value it stands beside; the three stored
    Talvora floats nothing reads are left as they are.

    A stored sound is brought into these ranges where it is read, so the
    editor, the host's texts and a re-saved sound never carry a value the
    controls could not have set. */
namespace SoundRanges
{
    /** Brings every value of sound into its range; a value inside its range
        stays exactly as it is. A value that is not a number takes the low
        end of its range. */
    void limit (SoundSettings& sound) noexcept;
}
}
