#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace talvora
{
/** A render seen as a grid of levels: frames evenly spread over the audio,
    bands evenly spread over the logarithm of the frequency (40 Hz to 20 kHz),
    each cell the band's mean power in dB (a full-scale sine reads about 0),
    plus the RMS level of each frame. Both channels are heard as their mean. */
class Spectrogram
{
public:
    static constexpr float floorDb = -100.0f;
    static constexpr double lowestHz = 40.0, highestHz = 20000.0;

    Spectrogram (const juce::AudioBuffer<float>& audio, double sampleRate, int numFrames, int numBands);

    int getNumFrames() const noexcept { return numFrames; }
    int getNumBands() const noexcept { return numBands; }
    /** Band 0 is the lowest. */
    float getLevel (int frame, int band) const noexcept { return cells[(size_t) (frame * numBands + band)]; }
    float getFrameRms (int frame) const noexcept { return frameRms[(size_t) frame]; }

private:
    int numFrames, numBands;
    std::vector<float> cells, frameRms;
};
}
