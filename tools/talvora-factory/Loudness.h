#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace talvora
{
/** Loudness as a broadcast meter reads it: both channels K-weighted (a high
    shelf near 1.7 kHz and a high-pass near 38 Hz), mean square over 400 ms
    windows that start every 100 ms, -0.691 + 10 log10 of the channels' sum.
    The weighting's coefficients are those for 48 kHz, the rate the bank is
    rendered at. */
namespace Loudness
{
    /** The loudest momentary window that ends by `untilSeconds` (the whole
        render when it is longer), in LUFS; -120 for silence. */
    float maxMomentary (const juce::AudioBuffer<float>& audio, double untilSeconds = 1.0e9);
    /** The loudness of everything between the two times as one window, in LUFS; -120 for silence. */
    float over (const juce::AudioBuffer<float>& audio, double fromSeconds, double toSeconds);
}
}
