#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace talvora::test
{
/** Amplitude of the component at `frequency` (Goertzel over the whole range,
    scaled so that a sine of amplitude a over whole periods gives about a). */
inline double goertzelAmplitude (const float* samples, int n, double frequency, double sampleRate)
{
    const double w = 2.0 * M_PI * frequency / sampleRate;
    const double coeff = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double s0 = samples[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2.0 * std::sqrt (std::max (0.0, power)) / n;
}

inline double rms (const float* samples, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) samples[i] * samples[i];
    return n > 0 ? std::sqrt (sum / n) : 0.0;
}

inline double peak (const float* samples, int n)
{
    double p = 0.0;
    for (int i = 0; i < n; ++i)
        p = std::max (p, (double) std::abs (samples[i]));
    return p;
}

inline bool allFinite (const float* samples, int n)
{
    for (int i = 0; i < n; ++i)
        if (! std::isfinite (samples[i]))
            return false;
    return true;
}

inline double toDecibels (double gain) { return 20.0 * std::log10 (std::max (gain, 1e-30)); }

/** Index of the first sample whose magnitude exceeds threshold, or -1. */
inline int firstSampleAbove (const float* samples, int n, double threshold)
{
    for (int i = 0; i < n; ++i)
        if (std::abs (samples[i]) > threshold)
            return i;
    return -1;
}

/** Where two renders part: how many samples differ (a difference in length
    counts too) and the first that does (the shorter length when none). */
struct SampleDifference
{
    size_t count = 0, first = 0;
};

inline SampleDifference compareSamples (const std::vector<float>& a, const std::vector<float>& b)
{
    const size_t common = std::min (a.size(), b.size());
    SampleDifference d { std::max (a.size(), b.size()) - common, common };
    for (size_t i = 0; i < common; ++i)
        if (a[i] != b[i])
        {
            d.first = std::min (d.first, i);
            ++d.count;
        }
    return d;
}
}
