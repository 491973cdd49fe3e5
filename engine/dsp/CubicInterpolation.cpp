#include "engine/dsp/CubicInterpolation.h"

#include <cmath>

namespace talvora
{
void interpolateCubic (float* out, const float* ring, const float* positions, int mask)
{
    // Gather the four neighbours and fractions first, then evaluate in groups of
    // four so the compiler can vectorise the polynomial.
    float y0[64], y1[64], y2[64], y3[64], frac[64];
    const double ringLength = (double) mask + 1.0;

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

    for (int i = 0; i < 64; i += 4)
    {
        for (int j = i; j < i + 4; ++j)
        {
            const float c1 = 0.5f * (y2[j] - y0[j]);
            const float c3 = 1.5f * (y1[j] - y2[j]) + 0.5f * (y3[j] - y0[j]);
            const float c2 = (y0[j] - y1[j]) + c1 - c3;
            const float t = frac[j];
            out[j] = y1[j] + t * (c1 + t * (c2 + t * c3));
        }
    }
}
}
