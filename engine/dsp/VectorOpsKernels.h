#pragma once

// The two implementations behind VectorOps, one template per path and one
// small operation record per routine. VectorOps.cpp picks a path per call;
// tests and benchmarks include this header to run a path on its own.

#include "engine/dsp/VectorOps.h"

#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_IX86)
 #include <emmintrin.h>
 #define TALVORA_HAS_SSE2_PATH 1
#else
 #define TALVORA_HAS_SSE2_PATH 0
#endif

namespace talvora::VectorOps::kernels
{
constexpr int n = blockSize;

/** True when dst and src share memory without being the same block: then a
    four-at-a-time read-before-write would differ from the element order. */
inline bool overlapsPartly (const float* dst, const float* src) noexcept
{
    const auto d = reinterpret_cast<std::uintptr_t> (dst);
    const auto s = reinterpret_cast<std::uintptr_t> (src);
    const auto distance = d > s ? d - s : s - d;
    return d != s && distance < n * sizeof (float);
}

inline float minOf (float value, float limit) noexcept { return value < limit ? value : limit; }
inline float maxOf (float value, float limit) noexcept { return value > limit ? value : limit; }

/** Plain path: dst[i] = op (dst[i], src[i]), four elements per step, all four
    read before any is written; element by element when the blocks overlap
    partly. Routines without a source pass dst as src. */
template <typename Op>
inline void runPlain (float* dst, const float* src, const Op& op)
{
    if (overlapsPartly (dst, src))
    {
        for (int i = 0; i < n; ++i)
            dst[i] = op (dst[i], src[i]);
        return;
    }

    for (int i = 0; i < n; i += 4)
    {
        const float s0 = src[i], s1 = src[i + 1], s2 = src[i + 2], s3 = src[i + 3];
        const float d0 = dst[i], d1 = dst[i + 1], d2 = dst[i + 2], d3 = dst[i + 3];
        dst[i] = op (d0, s0);
        dst[i + 1] = op (d1, s1);
        dst[i + 2] = op (d2, s2);
        dst[i + 3] = op (d3, s3);
    }
}

#if TALVORA_HAS_SSE2_PATH
/** SSE2 path: the same contract with unaligned four-float loads and stores;
    partly overlapping blocks go one lane at a time. */
template <typename Op>
inline void runSse2 (float* dst, const float* src, const Op& op)
{
    if (overlapsPartly (dst, src))
    {
        for (int i = 0; i < n; ++i)
            dst[i] = _mm_cvtss_f32 (op (_mm_set_ss (dst[i]), _mm_set_ss (src[i])));
        return;
    }

    for (int i = 0; i < n; i += 4)
        _mm_storeu_ps (dst + i, op (_mm_loadu_ps (dst + i), _mm_loadu_ps (src + i)));
}

/** Single-precision exponential of four lanes: input clamp, range reduction by
    ln 2 in two parts, a degree-5 polynomial, and the power of two placed
    directly in the exponent bits. */
inline __m128 exp4 (__m128 x)
{
    const __m128 one = _mm_set1_ps (1.0f);

    x = _mm_min_ps (x, _mm_set1_ps (expInputLimit));
    x = _mm_max_ps (x, _mm_set1_ps (-expInputLimit));

    // k = floor (x * log2(e) + 0.5)
    __m128 k = _mm_add_ps (_mm_mul_ps (x, _mm_set1_ps (1.44269504088896341f)), _mm_set1_ps (0.5f));
    const __m128 truncated = _mm_cvtepi32_ps (_mm_cvttps_epi32 (k));
    k = _mm_sub_ps (truncated, _mm_and_ps (_mm_cmpgt_ps (truncated, k), one));

    // r = x - k * 0.693359375 + k * 2.12194440e-4
    x = _mm_sub_ps (x, _mm_mul_ps (k, _mm_set1_ps (0.693359375f)));
    x = _mm_sub_ps (x, _mm_mul_ps (k, _mm_set1_ps (-2.12194440e-4f)));

    const __m128 r2 = _mm_mul_ps (x, x);
    __m128 p = _mm_set1_ps (1.9875691500e-4f);
    p = _mm_add_ps (_mm_mul_ps (p, x), _mm_set1_ps (1.3981999507e-3f));
    p = _mm_add_ps (_mm_mul_ps (p, x), _mm_set1_ps (8.3334519073e-3f));
    p = _mm_add_ps (_mm_mul_ps (p, x), _mm_set1_ps (4.1665795894e-2f));
    p = _mm_add_ps (_mm_mul_ps (p, x), _mm_set1_ps (1.6666665459e-1f));
    p = _mm_add_ps (_mm_mul_ps (p, x), _mm_set1_ps (5.0000001201e-1f));
    p = _mm_add_ps (_mm_add_ps (_mm_mul_ps (p, r2), x), one);

    __m128i e = _mm_add_epi32 (_mm_cvttps_epi32 (k), _mm_set1_epi32 (0x7f));
    return _mm_mul_ps (p, _mm_castsi128_ps (_mm_slli_epi32 (e, 23)));
}
 #define TALVORA_VECTOR_LANES(expr) inline __m128 operator() (__m128 d, __m128 s) const { (void) d; (void) s; return expr; }
#else
 #define TALVORA_VECTOR_LANES(expr)
#endif

// One record per routine: the scalar form for the plain path, the four-lane
// form for the SSE2 path. _mm_min_ps (a, b) is (a < b ? a : b) and
// _mm_max_ps (a, b) is (a > b ? a : b), the same selections as minOf and
// maxOf, so NaN inputs give the same result on both paths.
struct Fill
{
    float value;
    float operator() (float, float) const { return value; }
    TALVORA_VECTOR_LANES (_mm_set1_ps (value))
};

struct ScaledCopy
{
    float gain;
    float operator() (float, float s) const { return s * gain; }
    TALVORA_VECTOR_LANES (_mm_mul_ps (s, _mm_set1_ps (gain)))
};

struct AddScalar
{
    float value;
    float operator() (float d, float) const { return d + value; }
    TALVORA_VECTOR_LANES (_mm_add_ps (d, _mm_set1_ps (value)))
};

struct Add
{
    float operator() (float d, float s) const { return d + s; }
    TALVORA_VECTOR_LANES (_mm_add_ps (d, s))
};

struct Multiply
{
    float operator() (float d, float s) const { return d * s; }
    TALVORA_VECTOR_LANES (_mm_mul_ps (d, s))
};

struct Scale
{
    float gain;
    float operator() (float d, float) const { return d * gain; }
    TALVORA_VECTOR_LANES (_mm_mul_ps (d, _mm_set1_ps (gain)))
};

struct MinCopy
{
    float limit;
    float operator() (float, float s) const { return minOf (s, limit); }
    TALVORA_VECTOR_LANES (_mm_min_ps (s, _mm_set1_ps (limit)))
};

struct ClampedCopy
{
    float low, high;
    float operator() (float, float s) const { return maxOf (minOf (s, high), low); }
    TALVORA_VECTOR_LANES (_mm_max_ps (_mm_min_ps (s, _mm_set1_ps (high)), _mm_set1_ps (low)))
};

/** Plain form: the library exponential, with the same input clamp as the
    polynomial so that no infinity can come out of either path. */
struct ExpCopy
{
    float operator() (float, float s) const { return std::exp (maxOf (minOf (s, expInputLimit), -expInputLimit)); }
    TALVORA_VECTOR_LANES (exp4 (s))
};

#undef TALVORA_VECTOR_LANES
}
