#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace talvora
{
/** What tells two sounds apart: for each of a preset's renders, the
    spectrogram's shape (each cell relative to the render's own loudest frame,
    so a quieter copy is still a copy) and the level envelope's shape, in dB.
    Renders are added in the same order for every preset. */
class SoundPrint
{
public:
    static constexpr int frames = 25, bands = 24;
    static constexpr float floorDb = -80.0f;

    void add (const juce::AudioBuffer<float>& audio, double sampleRate);

    /** Mean cell difference plus mean envelope difference over every render, in dB. */
    float distanceTo (const SoundPrint& other) const;

    /** The mean level of each band over the first `seconds`, relative to the
        loudest band, floored at -60 dB: the sound's colour. */
    static std::vector<float> colour (const juce::AudioBuffer<float>& audio, double sampleRate, double seconds);
    /** Mean absolute difference of two colours, in dB. */
    static float colourDistance (const std::vector<float>& a, const std::vector<float>& b);

private:
    std::vector<float> cells, envelope;
};
}
