#include "engine/dsp/CubicInterpolation.h"

#include "engine/dsp/WideVectorPath.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <xmmintrin.h>
 #include <emmintrin.h>
 #define TALVORA_HAS_SSE2_CUBIC 1
#else
 #define TALVORA_HAS_SSE2_CUBIC 0
#endif
#define TALVORA_HAS_AVX2_CUBIC (TALVORA_HAS_SSE2_CUBIC && TALVORA_HAS_AVX2_PATH)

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

#if TALVORA_HAS_SSE2_CUBIC
/** evaluate() on four samples, in the same operations and order. */
inline __m128 evaluateFour (__m128 y0, __m128 y1, __m128 y2, __m128 y3, __m128 t)
{
    const __m128 half = _mm_set1_ps (0.5f);
    const __m128 c1 = _mm_mul_ps (half, _mm_sub_ps (y2, y0));
    const __m128 c3 = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.5f), _mm_sub_ps (y1, y2)),
                                  _mm_mul_ps (half, _mm_sub_ps (y3, y0)));
    const __m128 c2 = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (y0, y1), c1), c3);
    return _mm_add_ps (y1, _mm_mul_ps (t, _mm_add_ps (c1, _mm_mul_ps (t, _mm_add_ps (c2, _mm_mul_ps (t, c3))))));
}

/** The direct read four samples at a time: floor and fraction as in the plain
    loop below, then each sample's four neighbours in one load (they lie side
    by side unless they straddle the ring end), turned into one vector per
    neighbour. The loads of four samples are independent, so their cache
    misses overlap. */
void readDirect (float* out, const float* ring, const float* positions, int mask)
{
    const __m128i maskVector = _mm_set1_epi32 (mask);
    const __m128i lastSideBySide = _mm_set1_epi32 (mask - 3);
    const __m128i two = _mm_set1_epi32 (2);
    for (int i = 0; i < 64; i += 4)
    {
        const __m128 p = _mm_loadu_ps (positions + i);
        __m128i f = _mm_cvttps_epi32 (p);
        // floor by truncation, one lower (adding the all-ones mask) for negative fractions.
        f = _mm_add_epi32 (f, _mm_castps_si128 (_mm_cmpgt_ps (_mm_cvtepi32_ps (f), p)));
        const __m128 t = _mm_sub_ps (p, _mm_cvtepi32_ps (f));
        const __m128i first = _mm_and_si128 (_mm_sub_epi32 (f, two), maskVector);

        alignas (16) int index[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (index), first);
        __m128 y0, y1, y2, y3;
        if (_mm_movemask_epi8 (_mm_cmpgt_epi32 (first, lastSideBySide)) == 0)
        {
            y0 = _mm_loadu_ps (ring + index[0]);
            y1 = _mm_loadu_ps (ring + index[1]);
            y2 = _mm_loadu_ps (ring + index[2]);
            y3 = _mm_loadu_ps (ring + index[3]);
            _MM_TRANSPOSE4_PS (y0, y1, y2, y3);
        }
        else
        {
            alignas (16) float n[4][4];
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k)
                    n[k][j] = ring[(index[j] + k) & mask];
            y0 = _mm_load_ps (n[0]);
            y1 = _mm_load_ps (n[1]);
            y2 = _mm_load_ps (n[2]);
            y3 = _mm_load_ps (n[3]);
        }
        _mm_storeu_ps (out + i, evaluateFour (y0, y1, y2, y3, t));
    }
}

#if TALVORA_HAS_AVX2_CUBIC
/** allDirect eight positions at a time, with the same comparisons. */
TALVORA_AVX2 bool allDirectEight (const float* positions, double ringLength)
{
    const __m256 lowest = _mm256_set1_ps ((float) -ringLength);
    const __m256 beyond = _mm256_set1_ps ((float) (largestDirectPosition - ringLength));
    const __m256 smallest = _mm256_set1_ps ((float) (2.0 * ringLength / largestDirectPosition));
    const __m256 magnitudeBits = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const __m256 zero = _mm256_setzero_ps();
    __m256 direct = _mm256_castsi256_ps (_mm256_set1_epi32 (-1));
    for (int i = 0; i < 64; i += 8)
    {
        const __m256 p = _mm256_loadu_ps (positions + i);
        // Ordered comparisons: a NaN fails every one of them.
        const __m256 inRange = _mm256_and_ps (_mm256_cmp_ps (p, lowest, _CMP_GE_OQ), _mm256_cmp_ps (p, beyond, _CMP_LT_OQ));
        const __m256 exact = _mm256_or_ps (_mm256_cmp_ps (p, zero, _CMP_EQ_OQ),
                                           _mm256_cmp_ps (_mm256_and_ps (p, magnitudeBits), smallest, _CMP_GE_OQ));
        direct = _mm256_and_ps (direct, _mm256_and_ps (inRange, exact));
    }
    return _mm256_movemask_ps (direct) == 0xff;
}

/** evaluate() on eight samples, in the same operations and order (no fused
    multiply-adds, so the results equal the four-sample path's). */
TALVORA_AVX2 inline __m256 evaluateEight (__m256 y0, __m256 y1, __m256 y2, __m256 y3, __m256 t)
{
    const __m256 half = _mm256_set1_ps (0.5f);
    const __m256 c1 = _mm256_mul_ps (half, _mm256_sub_ps (y2, y0));
    const __m256 c3 = _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (1.5f), _mm256_sub_ps (y1, y2)),
                                     _mm256_mul_ps (half, _mm256_sub_ps (y3, y0)));
    const __m256 c2 = _mm256_sub_ps (_mm256_add_ps (_mm256_sub_ps (y0, y1), c1), c3);
    return _mm256_add_ps (y1, _mm256_mul_ps (t, _mm256_add_ps (c1, _mm256_mul_ps (t, _mm256_add_ps (c2, _mm256_mul_ps (t, c3))))));
}

/** The four neighbours of samples a (low half) and b (high half). */
TALVORA_AVX2 inline __m256 neighbourPair (const float* ring, int a, int b)
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (ring + a)), _mm_loadu_ps (ring + b), 1);
}

/** readDirect eight samples at a time. */
TALVORA_AVX2 void readDirectEight (float* out, const float* ring, const float* positions, int mask)
{
    const __m256i maskVector = _mm256_set1_epi32 (mask);
    const __m256i lastSideBySide = _mm256_set1_epi32 (mask - 3);
    const __m256i two = _mm256_set1_epi32 (2);
    for (int i = 0; i < 64; i += 8)
    {
        const __m256 p = _mm256_loadu_ps (positions + i);
        __m256i f = _mm256_cvttps_epi32 (p);
        f = _mm256_add_epi32 (f, _mm256_castps_si256 (_mm256_cmp_ps (_mm256_cvtepi32_ps (f), p, _CMP_GT_OQ)));
        const __m256 t = _mm256_sub_ps (p, _mm256_cvtepi32_ps (f));
        const __m256i first = _mm256_and_si256 (_mm256_sub_epi32 (f, two), maskVector);

        alignas (32) int index[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (index), first);
        __m256 y0, y1, y2, y3;
        if (_mm256_movemask_epi8 (_mm256_cmpgt_epi32 (first, lastSideBySide)) == 0)
        {
            // Rows of samples (0, 4), (1, 5), (2, 6), (3, 7), transposed within each half.
            const __m256 r0 = neighbourPair (ring, index[0], index[4]);
            const __m256 r1 = neighbourPair (ring, index[1], index[5]);
            const __m256 r2 = neighbourPair (ring, index[2], index[6]);
            const __m256 r3 = neighbourPair (ring, index[3], index[7]);
            const __m256 low01 = _mm256_unpacklo_ps (r0, r1), low23 = _mm256_unpacklo_ps (r2, r3);
            const __m256 high01 = _mm256_unpackhi_ps (r0, r1), high23 = _mm256_unpackhi_ps (r2, r3);
            y0 = _mm256_shuffle_ps (low01, low23, _MM_SHUFFLE (1, 0, 1, 0));
            y1 = _mm256_shuffle_ps (low01, low23, _MM_SHUFFLE (3, 2, 3, 2));
            y2 = _mm256_shuffle_ps (high01, high23, _MM_SHUFFLE (1, 0, 1, 0));
            y3 = _mm256_shuffle_ps (high01, high23, _MM_SHUFFLE (3, 2, 3, 2));
        }
        else
        {
            alignas (32) float n[4][8];
            for (int j = 0; j < 8; ++j)
                for (int k = 0; k < 4; ++k)
                    n[k][j] = ring[(index[j] + k) & mask];
            y0 = _mm256_load_ps (n[0]);
            y1 = _mm256_load_ps (n[1]);
            y2 = _mm256_load_ps (n[2]);
            y3 = _mm256_load_ps (n[3]);
        }
        _mm256_storeu_ps (out + i, evaluateEight (y0, y1, y2, y3, t));
    }
}
#endif
#else
void readDirect (float* out, const float* ring, const float* positions, int mask)
{
    // The same results as the plain loop below without the per-sample tests,
    // so the conversions vectorise; then the neighbours, side by side unless
    // they straddle the ring end. (f - 2) & mask equals the plain loop's
    // index, whose f is this one plus the ring length.
    float y0[64], y1[64], y2[64], y3[64], frac[64];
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
        y0[i] = ring[first];
        y1[i] = ring[(first + 1) & mask];
        y2[i] = ring[(first + 2) & mask];
        y3[i] = ring[(first + 3) & mask];
    }
    evaluate (out, y0, y1, y2, y3, frac);
}
#endif
}

void interpolateCubic (float* out, const float* ring, const float* positions, int mask)
{
    float y0[64], y1[64], y2[64], y3[64], frac[64];
    const double ringLength = (double) mask + 1.0;

#if TALVORA_HAS_AVX2_CUBIC
    if (WideVectorPath::use())
    {
        if (allDirectEight (positions, ringLength))
        {
            readDirectEight (out, ring, positions, mask);
            return;
        }
    }
    else
#endif
    if (allDirect (positions, ringLength))
    {
        readDirect (out, ring, positions, mask);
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
