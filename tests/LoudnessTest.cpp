// The bank check's loudness meter against the broadcast meter's own
// calibration: a 1 kHz sine at -20 dBFS in both channels reads -20 LUFS.

#include "tools/talvora-factory/Loudness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace talvora
{
namespace
{
/** 5 s at 48 kHz: a 1 kHz sine of the given level (dBFS peak) from `from` for `length` seconds. */
juce::AudioBuffer<float> sine (float db, int channels, double from = 0.0, double length = 5.0)
{
    juce::AudioBuffer<float> audio (2, 5 * 48000);
    audio.clear();
    const float gain = juce::Decibels::decibelsToGain (db);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = (int) (from * 48000); i < (int) ((from + length) * 48000) && i < audio.getNumSamples(); ++i)
            audio.setSample (ch, i, gain * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0));
    return audio;
}

TEST (Loudness, TheLoudestMomentaryWindowReadsAsABroadcastMeter)
{
    struct Case
    {
        const char* what;
        juce::AudioBuffer<float> audio;
        double until;
        float expected;
    };
    const Case cases[] = {
        { "both channels", sine (-20.0f, 2), 1.0e9, -20.0f },
        { "one channel reads 3 dB less", sine (-20.0f, 1), 1.0e9, -23.01f },
        { "a burst one window long", sine (-20.0f, 2, 1.0, 0.4), 1.0e9, -20.0f },
        { "a burst after the time looked at", sine (-20.0f, 2, 3.0, 1.0), 2.0, -120.0f },
        { "silence", sine (-200.0f, 0), 1.0e9, -120.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (Loudness::maxMomentary (c.audio, c.until), c.expected, 0.1f) << c.what;
}
}
}
