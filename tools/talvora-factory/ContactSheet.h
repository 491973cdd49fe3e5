#pragma once

#include "tools/talvora-factory/BankRender.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace talvora
{
/** One picture of the whole bank: a tile per preset with its folder and
    name, the spectrograms of its note and its chord with their level
    envelopes, and their peak and RMS (in the accent colour where the peak
    leaves the playable range). Plus the same numbers as a text table. */
class ContactSheet
{
public:
    struct Entry
    {
        juce::String folder, name;
        juce::AudioBuffer<float> note, chord;
        BankRender::Levels noteLevels, chordLevels;
        juce::String error; ///< why the preset did not render, if it did not
    };

    /** Draws with the program's own typefaces; needs the framework's GUI side initialised. */
    static juce::Image draw (const std::vector<Entry>& entries);
    static juce::String formatTable (const std::vector<Entry>& entries);
};
}
