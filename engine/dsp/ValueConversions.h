#pragma once

#include <cmath>

namespace talvora
{
/** The conversions the engine's value setters and getters share. */
namespace ValueConversions
{
    /** 10^(dB / 20). */
    inline float decibelsToGain (float dB) noexcept
    {
        return std::pow (10.0f, dB / 20.0f);
    }

    /** 20 log10 (gain); a gain of 0 (or below) reads as -200 dB instead of
        minus infinity. */
    inline float gainToDecibels (float gain) noexcept
    {
        return 20.0f * std::log10 (gain > 1.0e-10f ? gain : 1.0e-10f);
    }

    /** A switch value is on at 0.5 or more. */
    inline bool isOn (float v) noexcept { return v >= 0.5f; }

    inline float fromSwitch (bool on) noexcept { return on ? 1.0f : 0.0f; }

    /** The value with its fraction dropped, saturating at the int range. */
    inline int truncated (float v) noexcept
    {
        if (std::isnan (v))
            return 0;
        if (v >= 2147483520.0f)
            return 2147483647;
        if (v <= -2147483648.0f)
            return -2147483647 - 1;
        return (int) v;
    }

    /** The nearest whole number, ties to even, saturating at the int range. */
    inline int rounded (float v) noexcept
    {
        return truncated (std::nearbyint (v));
    }

    inline int clampInt (int v, int low, int high) noexcept
    {
        return v < low ? low : (v > high ? high : v);
    }
}
}
