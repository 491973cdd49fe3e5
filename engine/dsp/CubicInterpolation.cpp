#include "engine/dsp/CubicInterpolation.h"

#include <cmath>

namespace talvora
{
namespace
{
/** Ring positions (position + ring length) below this convert to int directly. */
constexpr double largestDirectPosition = 1073741824.0;

/** Catmull-Rom through y0..y3 at t (0..1) between y1 and y2. */
void evaluate (float* out, const float* y0, const float* y1, const float* y2, const float* y3, const float* frac)
{
    for (int j = 0; j < 64; ++j)
    {
        const float c1 = 0.5f * (y2[j] - y0[j]);
        const float c3 = 1.5f * (y1[j] - y2[j]) + 0.5f * (y3[j] - y0[j]);
        const float c2 = (y0[j] - y1[j]) + c1 - c3;
        const float t = frac[j];
        out[j] = y1[j] + t * (c1 + t * (c2 + t * c3));
    }
}

/** True when, for every position p, p + ring length is finite, within
    [0, largestDirectPosition) and exact as a double (p is 0 or at least
    ring length / 2^29 in size). Then floor and fraction follow from p alone
    in float arithmetic with the very results of the double path below: the
    fraction p - floor (p) is the same exact value rounded once. (A double
    holds 53 bits: p's lowest bit must lie at most 52 below the sum's highest,
    which needs |p| >= ring length / 2^29.) Compared as floats (exact here),
    so the test vectorises. */
bool allDirect (const float* positions, double ringLength)
{
    const float lowest = (float) -ringLength;
    const float beyond = (float) (largestDirectPosition - ringLength);
    const float smallest = (float) (2.0 * ringLength / largestDirectPosition);
    int outside = 0;
    for (int i = 0; i < 64; ++i)
    {
        const float p = positions[i];
        const int inRange = (p >= lowest) & (p < beyond);   // NaN fails both
        const int exact = (p == 0.0f) | (std::abs (p) >= smallest);
        outside |= (inRange & exact) ^ 1;
    }
    return outside == 0;
}
}

void interpolateCubic (float* out, const float* ring, const float* positions, int mask)
{
    float y0[64], y1[64], y2[64], y3[64], frac[64];
    const double ringLength = (double) mask + 1.0;

    if (allDirect (positions, ringLength))
    {
        // The same results as below without the per-sample tests, so the
        // conversions vectorise; then the neighbours, side by side unless they
        // straddle the ring end. (f - 2) & mask equals the index below, whose
        // f is this one plus the ring length.
        int whole[64];
        for (int i = 0; i < 64; ++i)
        {
            // floor by truncation, one lower for negative fractions.
            const float p = positions[i];
            int f = (int) p;
            f -= (float) f > p ? 1 : 0;
            whole[i] = f;
            frac[i] = p - (float) f;
        }

        for (int i = 0; i < 64; ++i)
        {
            const int f = whole[i];
            const int first = (f - 2) & mask;
            if (first <= mask - 3)
            {
                const float* y = ring + first;
                y0[i] = y[0];
                y1[i] = y[1];
                y2[i] = y[2];
                y3[i] = y[3];
            }
            else
            {
                y0[i] = ring[first];
                y1[i] = ring[(f - 1) & mask];
                y2[i] = ring[f & mask];
                y3[i] = ring[(f + 1) & mask];
            }
        }
        evaluate (out, y0, y1, y2, y3, frac);
        return;
    }

    for (int i = 0; i < 64; ++i)
    {
        double e = (double) positions[i] + ringLength;
        if (! std::isfinite (e))
            e = ringLength;
        // Keep the index in a range where the integer conversion cannot overflow;
        // the reduction keeps the position modulo the ring length.
        if (e < 0.0 || e >= 1073741824.0)
            e = std::fmod (std::fmod (e, ringLength) + ringLength, ringLength) + ringLength;
        const int f = (int) e;
        frac[i] = (float) (e - (double) f);
        y0[i] = ring[(f - 2) & mask];
        y1[i] = ring[(f - 1) & mask];
        y2[i] = ring[f & mask];
        y3[i] = ring[(f + 1) & mask];
    }
    evaluate (out, y0, y1, y2, y3, frac);
}
}
