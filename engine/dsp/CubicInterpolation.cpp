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

/** True when every position plus the ring length is finite and within
    [0, largestDirectPosition): then no position needs the reduction below.
    Compared as floats (exact here: the bounds are whole floats and a float
    position plus a power of two up to 2^30 is exact as a double), so the
    test vectorises. */
bool allDirect (const float* positions, double ringLength)
{
    const float lowest = (float) -ringLength;
    const float beyond = (float) (largestDirectPosition - ringLength);
    int outside = 0;
    for (int i = 0; i < 64; ++i)
        outside |= (positions[i] >= lowest) & (positions[i] < beyond) ? 0 : 1;   // NaN fails both
    return outside == 0;
}
}

void interpolateCubic (float* out, const float* ring, const float* positions, int mask)
{
    float y0[64], y1[64], y2[64], y3[64], frac[64];
    const double ringLength = (double) mask + 1.0;

    if (allDirect (positions, ringLength))
    {
        // The same arithmetic as below without the per-sample tests, so the
        // conversions vectorise; then the neighbours, side by side unless they
        // straddle the ring end.
        int whole[64];
        for (int i = 0; i < 64; ++i)
        {
            const double e = (double) positions[i] + ringLength;
            const int f = (int) e;
            whole[i] = f;
            frac[i] = (float) (e - (double) f);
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
