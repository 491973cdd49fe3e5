/*
 * Measures K-weighted loudness. weightedPower passes each channel through a shelf and then a
 * high-pass and sums the squared outputs per sample; both public functions average that power over
 * a window and convert it with toLufs.
 */
#include "tools/talvora-factory/Loudness.h"

#include <cmath>
#include <vector>

namespace talvora
{
namespace
{
constexpr double rate = 48000.0;

struct Biquad
{
    double b0, b1, b2, a1, a2;
    double z1 = 0.0, z2 = 0.0;

    // Transposed direct form II with a0 normalised to 1; z1 and z2 carry the filter state from one
    // call to the next.
    double process (double x) noexcept
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

/** The weighted signal's square, both channels summed, over the first `length` samples. */
std::vector<double> weightedPower (const juce::AudioBuffer<float>& audio, int length)
{
    std::vector<double> power ((size_t) juce::jmax (0, length), 0.0);
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        // Each channel gets fresh filters, so one channel's state never leaks into the next.
        Biquad shelf { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
        Biquad highPass { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
        const auto* s = audio.getReadPointer (ch);
        for (int i = 0; i < length; ++i)
        {
            const double y = highPass.process (shelf.process (std::isfinite (s[i]) ? (double) s[i] : 0.0));
            power[(size_t) i] += y * y;
        }
    }
    return power;
}

float toLufs (double meanPower)
{
    // The result is floored at -120 both for zero power and for anything quieter.
    return meanPower > 0.0 ? (float) juce::jmax (-120.0, -0.691 + 10.0 * std::log10 (meanPower)) : -120.0f;
}
}

float Loudness::maxMomentary (const juce::AudioBuffer<float>& audio, double untilSeconds)
{
    const int length = (int) std::min ((double) audio.getNumSamples(), std::floor (untilSeconds * rate));
    // At 48 kHz a window is 19200 samples and a hop 4800; a stretch shorter than one window reads
    // as silence.
    const int window = (int) (0.4 * rate), hop = (int) (0.1 * rate);
    if (length < window)
        return -120.0f;

    const auto power = weightedPower (audio, length);
    double loudest = 0.0;
    for (int start = 0; start + window <= length; start += hop)
    {
        double sum = 0.0;
        for (int i = start; i < start + window; ++i)
            sum += power[(size_t) i];
        loudest = std::max (loudest, sum / window);
    }
    return toLufs (loudest);
}

float Loudness::over (const juce::AudioBuffer<float>& audio, double fromSeconds, double toSeconds)
{
    const int end = (int) std::min ((double) audio.getNumSamples(), std::floor (toSeconds * rate));
    const int start = juce::jlimit (0, end, (int) std::floor (fromSeconds * rate));
    if (end <= start)
        return -120.0f;
    // Power is filtered from sample 0 up to end, not from start, so the filters have settled by
    // the time the measured stretch begins.
    const auto power = weightedPower (audio, end);
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += power[(size_t) i];
    return toLufs (sum / (end - start));
}
}
