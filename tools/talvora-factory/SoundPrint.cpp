/*
 * Builds fingerprints of renders that can be compared. add turns each render into a fixed grid of
 * spectrogram cells plus an envelope, both relative to that render's loudest frame and floored,
 * and appends them in call order. distanceTo compares two prints element by element. colour gives
 * a single averaged spectrum of the start of a render.
 */
#include "tools/talvora-factory/SoundPrint.h"
#include "tools/talvora-factory/Spectrogram.h"

#include <algorithm>
#include <cmath>

namespace talvora
{
namespace
{
float meanDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    // Empty vectors, or vectors of different lengths, give 0.
    if (a.empty() || a.size() != b.size())
        return 0.0f;
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs (a[i] - b[i]);
    return (float) (sum / (double) a.size());
}
}

void SoundPrint::add (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const Spectrogram s (audio, sampleRate, frames, bands);
    // Starting at floorDb keeps the reference at floorDb for a render that is silent throughout.
    float loudest = floorDb;
    for (int f = 0; f < frames; ++f)
        loudest = std::max (loudest, s.getFrameRms (f));
    for (int f = 0; f < frames; ++f)
    {
        // Subtracting the loudest frame's RMS makes a copy 6 dB quieter give the same values;
        // anything lower than floorDb below it reads floorDb.
        envelope.push_back (std::max (floorDb, s.getFrameRms (f) - loudest));
        for (int b = 0; b < bands; ++b)
            cells.push_back (std::max (floorDb, s.getLevel (f, b) - loudest));
    }
}

float SoundPrint::distanceTo (const SoundPrint& other) const
{
    return meanDifference (cells, other.cells) + meanDifference (envelope, other.envelope);
}

std::vector<float> SoundPrint::colour (const juce::AudioBuffer<float>& audio, double sampleRate, double seconds)
{
    const int length = juce::jlimit (1, audio.getNumSamples(), (int) (seconds * sampleRate));
    // Wraps the first length samples of audio without copying them, so the Spectrogram sees only
    // the first seconds.
    juce::AudioBuffer<float> part (const_cast<float* const*> (audio.getArrayOfReadPointers()), audio.getNumChannels(), length);
    // Ten frames a second: 2 seconds give 20 frames.
    const int numFrames = juce::jmax (1, (int) (seconds * 10.0));
    const Spectrogram s (part, sampleRate, numFrames, bands);

    std::vector<float> levels ((size_t) bands);
    for (int b = 0; b < bands; ++b)
    {
        double power = 0.0;
        for (int f = 0; f < numFrames; ++f)
            power += std::pow (10.0, s.getLevel (f, b) / 10.0);
        levels[(size_t) b] = (float) (10.0 * std::log10 (std::max (power / numFrames, 1.0e-20)));
    }
    const float loudest = *std::max_element (levels.begin(), levels.end());
    for (auto& level : levels)
        level = std::max (-60.0f, level - loudest);
    return levels;
}

float SoundPrint::colourDistance (const std::vector<float>& a, const std::vector<float>& b)
{
    return meanDifference (a, b);
}
}
