#pragma once

#include "tools/talvora-factory/BankCheck.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace talvora
{
/** One picture of the whole bank as the bank check played it: a tile per
    preset with its folder and name, the spectrograms with their level
    envelopes of what the check plays (C3 at velocity 40 and 127, C1 and C5
    at 127, the chord with the wheel at rest and full), and the check's
    numbers (in the accent colour where the preset breaks a rule). */
class ContactSheet
{
public:
    /** The takes a tile shows, in its order: left to right, top row first. */
    static constexpr BankCheck::Take takes[] = { BankCheck::soft, BankCheck::hardest, BankCheck::chordAtRest,
                                                 BankCheck::low, BankCheck::high, BankCheck::chordAtFull };

    /** The picture of a take the sheet shows (BankCheck::Options::picture); none for the others. */
    static std::shared_ptr<const Spectrogram> picture (BankCheck::Take take, const juce::AudioBuffer<float>& audio);

    /** Draws with the program's own typefaces; needs the framework's GUI side initialised. */
    static juce::Image draw (const std::vector<BankCheck::Preset>& presets);
};
}
