#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <vector>

namespace talvora
{
/** The factory samples: a small family of impulses for the Dirac wave, made
    here from numbers alone. The Dirac wave plays channel 0 of the first file
    in name order, once per note, at twice its level and at its own rate; in
    the delay clouds every tap repeats it. So each sample is short and starts
    at once, and the first one ("Bright Click") is the one that turns a cloud
    into a bright pulse train. */
struct ImpulseSamples
{
    static constexpr double sampleRate = 48000.0;

    struct Sample
    {
        juce::String name;             ///< file name without ".wav"
        juce::AudioBuffer<float> audio; ///< mono
    };

    /** All of them, the one that suits the Dirac wave best first. */
    static std::vector<Sample> make();

    /** Length, peak, RMS over the sounding part and the spectral centroid, as one line. */
    static juce::String describe (const Sample& sample);

    /** Writes a mono 24-bit WAV through the framework's writer and a temporary file. */
    static bool write (const Sample& sample, const juce::File& file, juce::String& error);
};
}
