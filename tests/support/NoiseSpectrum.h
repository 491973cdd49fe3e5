#pragma once

// Spectral shape of long noisy signals: averaged power at chosen frequencies,
// band power and the slope of the spectrum in dB per octave.

#include <cmath>
#include <vector>

namespace talvora::test
{
/** Power at `frequency`, averaged over non-overlapping Hann-windowed frames of
    frameSize samples (Goertzel per frame). Steady noise gives a stable value. */
inline double averagedPowerAt (const float* samples, int n, double frequency, double sampleRate, int frameSize = 4096)
{
    const double coeff = 2.0 * std::cos (2.0 * M_PI * frequency / sampleRate);
    double total = 0.0;
    int frames = 0;

    for (int start = 0; start + frameSize <= n; start += frameSize, ++frames)
    {
        double s1 = 0.0, s2 = 0.0;
        for (int i = 0; i < frameSize; ++i)
        {
            const double window = 0.5 - 0.5 * std::cos (2.0 * M_PI * i / frameSize);
            const double s0 = samples[start + i] * window + coeff * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        total += s1 * s1 + s2 * s2 - coeff * s1 * s2;
    }
    return frames > 0 ? total / frames : 0.0;
}

/** Mean averaged power over `probes` log-spaced frequencies in [low, high], in dB. */
inline double bandPowerDb (const float* samples, int n, double sampleRate, double low, double high, int probes = 8)
{
    double sum = 0.0;
    for (int p = 0; p < probes; ++p)
    {
        const double f = low * std::pow (high / low, (p + 0.5) / probes);
        sum += averagedPowerAt (samples, n, f, sampleRate);
    }
    return 10.0 * std::log10 (std::max (sum / probes, 1e-300));
}

/** Least-squares slope of the band powers of third-octave bands between low
    and high, in dB per octave: about 0 for white noise, -6 for brown. */
inline double spectralSlopeDbPerOctave (const float* samples, int n, double sampleRate, double low, double high)
{
    std::vector<double> octaves, levels;
    for (double f = low; f * std::pow (2.0, 1.0 / 3.0) <= high * 1.0001; f *= std::pow (2.0, 1.0 / 3.0))
    {
        octaves.push_back (std::log2 (f));
        levels.push_back (bandPowerDb (samples, n, sampleRate, f, f * std::pow (2.0, 1.0 / 3.0), 4));
    }

    double mx = 0.0, my = 0.0;
    for (size_t i = 0; i < octaves.size(); ++i) { mx += octaves[i]; my += levels[i]; }
    mx /= (double) octaves.size();
    my /= (double) octaves.size();

    double sxy = 0.0, sxx = 0.0;
    for (size_t i = 0; i < octaves.size(); ++i)
    {
        sxy += (octaves[i] - mx) * (levels[i] - my);
        sxx += (octaves[i] - mx) * (octaves[i] - mx);
    }
    return sxx > 0.0 ? sxy / sxx : 0.0;
}
}
