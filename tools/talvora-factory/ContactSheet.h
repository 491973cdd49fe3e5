#pragma once

#include "tools/talvora-factory/BankCheck.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace talvora
{
/** One picture of the whole bank as the bank check played it: a tile per
    preset with its folder and name, the spectrograms of C3 at velocity 100
    and of the chord with their level envelopes, and the check's numbers (in
    the accent colour where the preset breaks a rule). */
class ContactSheet
{
public:
    /** Draws with the program's own typefaces; needs the framework's GUI side initialised. */
    static juce::Image draw (const std::vector<BankCheck::Preset>& presets);
};
}
