#include "tools/talvora-factory/ImpulseSamples.h"

#include "tools/talvora-render/OfflineRenderer.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace talvora
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

/** The Dirac wave never plays the last block of a file: this much silence
    at the end keeps every sounding sample audible. */
constexpr int unplayedTail = 64;

juce::AudioBuffer<float> silence (double seconds)
{
    juce::AudioBuffer<float> b (1, (int) std::lround (seconds * ImpulseSamples::sampleRate) + unplayedTail);
    b.clear();
    return b;
}

/** Scales the buffer so its largest sample is `peak`. */
void normalise (juce::AudioBuffer<float>& b, float peak)
{
    const float m = b.getMagnitude (0, b.getNumSamples());
    if (m > 0.0f)
        b.applyGain (peak / m);
}

/** A windowed-sinc impulse: flat up to `cutoff`, nothing above the band;
    centred `delay` samples in, so its pre-ring fits in the file. */
void addBandLimitedClick (juce::AudioBuffer<float>& b, double cutoff, int delay, int halfWidth, float gain)
{
    const double fc = cutoff / ImpulseSamples::sampleRate;
    for (int n = -halfWidth; n <= halfWidth; ++n)
    {
        const double x = twoPi * fc * n;
        const double sinc = n == 0 ? 2.0 * fc : std::sin (x) / (juce::MathConstants<double>::pi * n);
        const double window = 0.5 + 0.5 * std::cos (juce::MathConstants<double>::pi * n / (halfWidth + 1));
        b.addSample (0, delay + n, (float) (gain * sinc * window));
    }
}

/** A decaying sine partial from `start`. */
void addPartial (juce::AudioBuffer<float>& b, double hz, double decaySeconds, float gain, int start = 0,
                 double endHz = 0.0)
{
    double phase = 0.0;
    const int n = b.getNumSamples() - unplayedTail;
    for (int i = start; i < n; ++i)
    {
        const double t = (i - start) / ImpulseSamples::sampleRate;
        // An optional glide down to endHz, as a drum skin's pitch drops.
        const double f = endHz > 0.0 ? endHz + (hz - endHz) * std::exp (-t / 0.04) : hz;
        phase += twoPi * f / ImpulseSamples::sampleRate;
        b.addSample (0, i, (float) (gain * std::exp (-t / decaySeconds) * std::sin (phase)));
    }
}

/** Fixed-seed noise shaped by a two-pole band-pass and an exponential decay. */
void addNoiseBurst (juce::AudioBuffer<float>& b, double centreHz, double q, double attackSeconds,
                    double decaySeconds, float gain, juce::int64 seed)
{
    juce::Random random (seed);
    auto filter = juce::IIRCoefficients::makeBandPass (ImpulseSamples::sampleRate, centreHz, q);
    juce::IIRFilter bandPass;
    bandPass.setCoefficients (filter);
    const int n = b.getNumSamples() - unplayedTail;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / ImpulseSamples::sampleRate;
        const double envelope = juce::jmin (1.0, t / attackSeconds) * std::exp (-t / decaySeconds);
        const float white = random.nextFloat() * 2.0f - 1.0f;
        b.addSample (0, i, gain * (float) envelope * bandPass.processSingleSampleRaw (white));
    }
}

/** Fades the last `seconds` of the sounding part to zero, so no file ends in a step. */
void fadeOutEnd (juce::AudioBuffer<float>& b, double seconds)
{
    const int n = b.getNumSamples() - unplayedTail;
    const int fade = juce::jmin (n, (int) std::lround (seconds * ImpulseSamples::sampleRate));
    b.applyGainRamp (0, n - fade, fade, 1.0f, 0.0f);
}

ImpulseSamples::Sample brightClick()
{
    // A click flat to 18 kHz with a little body at 3.2 and 7.5 kHz: each
    // cloud tap that repeats it is a short bright pulse, so a pitched
    // cloud sounds like a pulse train rather than a ticking clock.
    auto b = silence (0.012);
    addBandLimitedClick (b, 18000.0, 24, 24, 1.0f);
    addPartial (b, 3200.0, 0.0025, 0.18f, 22);
    addPartial (b, 7500.0, 0.0012, 0.12f, 22);
    fadeOutEnd (b, 0.002);
    normalise (b, 0.5f);
    return { "Bright Click", std::move (b) };
}

ImpulseSamples::Sample noiseBurst()
{
    auto b = silence (0.09);
    addNoiseBurst (b, 2500.0, 0.7, 0.0008, 0.018, 1.0f, 1701);
    fadeOutEnd (b, 0.01);
    normalise (b, 0.45f);
    return { "Noise Burst", std::move (b) };
}

ImpulseSamples::Sample softThump()
{
    // A low sine whose pitch drops from 140 to 48 Hz, started on a zero
    // crossing and faded in over a millisecond so it never clicks.
    auto b = silence (0.32);
    addPartial (b, 140.0, 0.09, 1.0f, 0, 48.0);
    b.applyGainRamp (0, 0, 48, 0.0f, 1.0f);
    fadeOutEnd (b, 0.04);
    normalise (b, 0.5f);
    return { "Soft Thump", std::move (b) };
}

ImpulseSamples::Sample struckTransient()
{
    // Inharmonic partials of a struck bar (ratios of a free beam), the higher
    // ones dying faster, over a short noise strike.
    auto b = silence (0.42);
    const double base = 392.0;
    const double ratios[] = { 1.0, 2.756, 5.404, 8.933 };
    const double decays[] = { 0.16, 0.08, 0.04, 0.02 };
    const float gains[] = { 1.0f, 0.6f, 0.4f, 0.25f };
    for (int i = 0; i < 4; ++i)
        addPartial (b, base * ratios[i], decays[i], gains[i]);
    addNoiseBurst (b, 5000.0, 1.0, 0.0002, 0.004, 2.0f, 9301);
    fadeOutEnd (b, 0.05);
    normalise (b, 0.5f);
    return { "Struck Transient", std::move (b) };
}

double centroidHz (const juce::AudioBuffer<float>& audio)
{
    constexpr int order = 13, size = 1 << order;
    std::vector<float> data (2 * size, 0.0f);
    for (int i = 0; i < juce::jmin (size, audio.getNumSamples()); ++i)
        data[(size_t) i] = audio.getSample (0, i);
    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data());
    double weighted = 0.0, total = 0.0;
    for (int k = 1; k <= size / 2; ++k)
    {
        const double power = (double) data[(size_t) k] * data[(size_t) k];
        weighted += power * k * ImpulseSamples::sampleRate / size;
        total += power;
    }
    return total > 0.0 ? weighted / total : 0.0;
}
}

std::vector<ImpulseSamples::Sample> ImpulseSamples::make()
{
    std::vector<Sample> samples;
    samples.push_back (brightClick());
    samples.push_back (noiseBurst());
    samples.push_back (softThump());
    samples.push_back (struckTransient());
    return samples;
}

juce::String ImpulseSamples::describe (const Sample& sample)
{
    const auto& a = sample.audio;
    const int n = a.getNumSamples();
    const auto db = [] (double g) { return juce::String (juce::Decibels::gainToDecibels (g, -120.0), 1); };
    return sample.name + ": " + juce::String (1000.0 * n / sampleRate, 1) + " ms, peak "
         + db (a.getMagnitude (0, n)) + " dBFS, RMS " + db (a.getRMSLevel (0, 0, n - unplayedTail))
         + " dBFS, centroid " + juce::String (juce::roundToInt (centroidHz (a))) + " Hz";
}

bool ImpulseSamples::write (const Sample& sample, const juce::File& file, juce::String& error)
{
    return OfflineRenderer::writeWav (file, sample.audio, sampleRate, error, 24);
}
}
