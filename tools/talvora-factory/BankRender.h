#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <vector>

namespace talvora
{
class MEngine;

/** How the bank is auditioned, the same for the contact sheet, the checks
    and the benchmark: a C3 note and a C2-E3-G3-C4 chord at velocity 100 and
    48 kHz, held for a second and heard for 2.5 s, so attack, sustain and the
    start of the release all show. */
struct BankRender
{
    static constexpr double sampleRate = 48000.0;
    static constexpr double holdSeconds = 1.0;
    static constexpr double lengthSeconds = 2.5;
    static constexpr int velocity = 100;

    /** A preset's note and chord peak between these: none silent, none clipping. */
    static constexpr float lowestPeakDb = -18.0f, highestPeakDb = -0.5f;

    static const std::vector<int>& noteKeys();
    static const std::vector<int>& chordKeys();

    /** Peak and RMS of a render, in dBFS (-120 for silence). */
    struct Levels
    {
        float peakDb = -120.0f, rmsDb = -120.0f;
        bool finite = true;
        bool isPlayable() const noexcept { return finite && peakDb >= lowestPeakDb && peakDb <= highestPeakDb; }
        static Levels of (const juce::AudioBuffer<float>& audio);
    };

    /** Renders a preset through the real processor: the preset is loaded as
        the header's menu loads it, the clouds of the played keys are rendered
        first and waited for (the other keys' clouds are left to the
        background), then the keys sound together. The engine reads its
        factory content from the current content root (ScopedContentRoot).
        False with error set when the preset is refused or the clouds do not
        finish. */
    static bool render (const juce::File& preset, const std::vector<int>& keys, juce::AudioBuffer<float>& audio,
                        juce::String& error);

    /** After a change that re-renders the clouds (a preset load): the keys
        count as the most recently played, so their clouds render first, and
        the call returns once those are rendered; the other keys' clouds are
        left to the background. Nothing to wait for while the clouds are off.
        False with error set when they do not finish. Message thread. */
    static bool waitForClouds (MEngine& engine, const std::vector<int>& keys, juce::String& error);

    /** Every ".tlv" in the factory presets folder and its sub-folders, the
        root's first, then folder by folder, each in the order of the list the
        header shows. */
    static juce::Array<juce::File> listPresets (const juce::File& factoryPresetsFolder);
};
}
