#pragma once

#include <cmath>
#include <limits>

namespace talvora
{
/** Small helpers shared by the control generators (envelopes, glide, LFO). */
namespace ControlMath
{
    /** Largest sample count a time may turn into; keeps every count and every
        count times 64 inside an int, whatever a stored sound holds. */
    constexpr int maxSamples = 1 << 30;

    /** Per-step rate that moves x to end in n steps by x *= (1 + rate):
        (ln end - ln start) / n. An end or start at or below 0 counts as 0.001;
        0 when n < 1. */
    inline float logRampRate (float end, float start, int n) noexcept
    {
        if (n < 1)
            return 0.0f;

        if (! (end > 0.0f)) end = 0.001f;
        if (! (start > 0.0f)) start = 0.001f;

        return (std::log (end) - std::log (start)) / (float) n;
    }

    /** v clamped into [low, high]; a NaN gives fallback. */
    inline float clampOr (float v, float low, float high, float fallback) noexcept
    {
        if (std::isnan (v))
            return fallback;
        return v < low ? low : (v > high ? high : v);
    }

    /** Nearest integer, ties to even, limited to 0..maxSamples (NaN gives 0). */
    inline int roundToCount (double v) noexcept
    {
        if (! (v > 0.0))
            return 0;
        return v >= (double) maxSamples ? maxSamples : (int) std::nearbyint (v);
    }

    /** Integer part, limited to 0..maxSamples (NaN gives 0). */
    inline int truncToCount (double v) noexcept
    {
        if (! (v > 0.0))
            return 0;
        return v >= (double) maxSamples ? maxSamples : (int) v;
    }

    /** round (sampleRate * ms / 1000), as a sample count. */
    inline int msToSamples (double sampleRate, double ms) noexcept
    {
        return roundToCount (sampleRate * ms / 1000.0);
    }

    /** A usable sample rate: finite and positive, else 44100. */
    inline double validSampleRate (double sampleRate) noexcept
    {
        return sampleRate > 0.0 && sampleRate < 1.0e7 ? sampleRate : 44100.0;
    }
}
}
