#pragma once

#include <cstdint>

namespace talvora::ombri
{
/** Wraps an integer to 16 bits the way the generators' arithmetic does: only
    the low 16 bits count, read as a signed value. */
inline int16_t wrap16 (int64_t v) noexcept
{
    return (int16_t) (uint16_t) (uint64_t) v;
}

/** Integer part of a float as a 32-bit integer, saturating (NaN gives 0). */
inline int32_t truncToInt32 (float v) noexcept
{
    if (! (v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
    if (! (v < 2147483648.0f)) return INT32_MAX;
    return (int32_t) v;
}

/** Base of the 16-bit signal generators. Each owns a Marsaglia xorshift128
    state; reset() puts it back, so every restart replays the same sequence.
    Owners may delete generators through this base. */
class Algo
{
public:
    static constexpr uint32_t seed = 0xf1ea5eedu;

    virtual ~Algo() = default;

    /** Restores the random state (and, in subclasses, their own state). */
    virtual void reset() noexcept { x = y = z = w = seed; }

    /** Sets parameter index to value; generators without parameters ignore it. */
    virtual void setParam (int index, int16_t value) noexcept { (void) index; (void) value; }

    /** One sample. */
    virtual int16_t next() noexcept { return 0; }

protected:
    /** One xorshift128 step; returns the new w. */
    uint32_t draw() noexcept
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    /** The top 16 bits of a draw as a signed value (arithmetic shift). */
    static int32_t signedTop16 (uint32_t word) noexcept { return (int32_t) word >> 16; }

    uint32_t x = seed, y = seed, z = seed, w = seed;
};
}
