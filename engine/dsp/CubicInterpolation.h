#pragma once

namespace talvora
{
/** Reads 64 samples from a power-of-two ring at fractional positions through a
    Catmull-Rom cubic. A whole position p yields ring[p - 1]: the read lags the
    position by one sample and looks one sample ahead of it.

    ring length = mask + 1 (a power of two). Slightly negative positions wrap. */
void interpolateCubic (float* out, const float* ring, const float* positions, int mask);

/** The read runs eight samples at a time when the processor has AVX2 and four
    at a time otherwise, with equal results. Passing false keeps every later
    read on the four-sample path (for comparing the two); returns whether this
    processor can take the eight-sample path at all. */
bool allowWideCubicReads (bool allowed);
}
