/*
 * Computes a frames-by-bands grid of levels from a render. The channels are averaged to mono, and
 * each frame takes a Hann-windowed 2048-point FFT centred in its slice of the audio. Each
 * log-spaced band averages the power of its bins before conversion to dB. Each frame's RMS is
 * taken over the slice itself, not the FFT window. All levels are floored at floorDb, so silence
 * reads floorDb rather than minus infinity.
 */
#include "tools/talvora-factory/Spectrogram.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace talvora
{
namespace
{
// 1 << 11 gives 2048 samples, about 46 ms at 44.1 kHz, with bins about 21.5 Hz apart.
constexpr int fftOrder = 11, fftSize = 1 << fftOrder;

float toDb (double power)
{
    // The 1e-20 guard keeps log10 finite for zero power, and jmax with floorDb then lifts the
    // result to -100 dB.
    return juce::jmax (Spectrogram::floorDb, (float) (10.0 * std::log10 (juce::jmax (power, 1.0e-20))));
}
}

Spectrogram::Spectrogram (const juce::AudioBuffer<float>& audio, double sampleRate, int frames, int bands)
    : numFrames (juce::jmax (1, frames)), numBands (juce::jmax (1, bands)),
      cells ((size_t) (numFrames * numBands), floorDb), frameRms ((size_t) numFrames, floorDb)
{
    const int length = audio.getNumSamples();
    std::vector<float> mono ((size_t) length, 0.0f);
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < length; ++i)
            mono[(size_t) i] += audio.getSample (ch, i) / (float) audio.getNumChannels();

    // The bins each band averages: at least the one nearest its centre.
    std::vector<std::pair<int, int>> bandBins;
    const double binHz = sampleRate / fftSize;
    // The band edges grow by a constant factor: with 24 bands each edge is (20000/40)^(1/24),
    // about 1.30 times the one below.
    const double ratio = std::log (highestHz / lowestHz);
    for (int b = 0; b < numBands; ++b)
    {
        const double lo = lowestHz * std::exp (ratio * b / numBands);
        const double hi = lowestHz * std::exp (ratio * (b + 1) / numBands);
        // Bins are clamped to 1..fftSize/2, so the DC bin is never used and bands above Nyquist
        // collapse onto the last bin.
        const int first = juce::jlimit (1, fftSize / 2, (int) std::ceil (lo / binHz));
        const int last = juce::jlimit (1, fftSize / 2, (int) std::floor (hi / binHz));
        const int centre = juce::jlimit (1, fftSize / 2, (int) std::lround (std::sqrt (lo * hi) / binHz));
        // When a band lies between two bin centres, first exceeds last, and the single bin nearest
        // its geometric centre is used instead.
        bandBins.emplace_back (first <= last ? first : centre, first <= last ? last : centre);
    }

    juce::dsp::FFT fft (fftOrder);
    juce::dsp::WindowingFunction<float> window (fftSize, juce::dsp::WindowingFunction<float>::hann, false);
    // A full-scale sine peaks at fftSize / 4 in its bin under a Hann window:
    // this makes that bin read 0 dB.
    const double scale = 16.0 / ((double) fftSize * fftSize);
    std::vector<float> data (2 * fftSize);
    // The frames split the audio into equal hops, and a render shorter than numFrames samples gets
    // a hop of 1. Integer division leaves up to numFrames-1 trailing samples out of the RMS
    // slices.
    const int hop = juce::jmax (1, length / numFrames);

    for (int f = 0; f < numFrames; ++f)
    {
        // Each FFT window is centred on the middle of its hop and is zero-padded where it runs
        // past either end of the audio.
        const int centre = f * hop + hop / 2;
        std::fill (data.begin(), data.end(), 0.0f);
        for (int i = 0; i < fftSize; ++i)
        {
            const int at = centre - fftSize / 2 + i;
            if (at >= 0 && at < length)
                data[(size_t) i] = mono[(size_t) at];
        }
        window.multiplyWithWindowingTable (data.data(), fftSize);
        // The transform leaves bin magnitudes in data, which is sized 2 * fftSize as this
        // transform requires.
        fft.performFrequencyOnlyForwardTransform (data.data());

        for (int b = 0; b < numBands; ++b)
        {
            double power = 0.0;
            for (int k = bandBins[(size_t) b].first; k <= bandBins[(size_t) b].second; ++k)
                power += (double) data[(size_t) k] * data[(size_t) k];
            // Dividing by the bin count makes a band's level a mean, so wide high bands do not
            // read louder than narrow low ones at the same power per bin.
            power /= (bandBins[(size_t) b].second - bandBins[(size_t) b].first + 1);
            cells[(size_t) (f * numBands + b)] = toDb (power * scale);
        }

        double sum = 0.0;
        // Both ends are clamped to length, so frames past the end of a short render have an empty
        // slice and read floorDb.
        const int from = juce::jmin (length, f * hop), to = juce::jmin (length, from + hop);
        for (int i = from; i < to; ++i)
            sum += (double) mono[(size_t) i] * mono[(size_t) i];
        frameRms[(size_t) f] = toDb (to > from ? sum / (to - from) : 0.0);
    }
}
}
