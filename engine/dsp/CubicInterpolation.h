#pragma once

namespace talvora
{
/** Reads 64 samples from a power-of-two ring at fractional positions through a
    Catmull-Rom cubic. A whole position p yields ring[p - 1]: the read lags the
    position by one sample and looks one sample ahead of it.

    ring length = mask + 1 (a power of two). Slightly negative positions wrap.
    Eight samples at a time on the AVX2 path, four on the SSE2 path (WideVectorPath). */
void interpolateCubic (float* out, const float* ring, const float* positions, int mask);
}
