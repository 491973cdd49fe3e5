/*
 * Block operations on float buffers, chosen at run time. Each public operation hands a kernel
 * functor to run, which takes the SSE2 kernel when the processor reports SSE2 and the plain loop
 * otherwise. The exponential operations may instead take an eight-lane AVX2 loop written to repeat
 * the four-lane steps. Smoothing is a scalar one-pole filter whose state is flushed to zero once
 * it gets tiny.
 */
#include "engine/dsp/VectorOps.h"

#include "engine/dsp/VectorOpsKernels.h"
#include "engine/dsp/WideVectorPath.h"

#include <cmath>
#include <atomic>

#if TALVORA_HAS_SSE2_PATH && defined(_MSC_VER) && ! defined(__clang__)
 #include <intrin.h>
#endif

namespace talvora
{
namespace VectorOps
{
namespace
{
    bool processorHasSse2()
    {
#if TALVORA_HAS_SSE2_PATH && defined(__GNUC__)
        // With the GCC builtins the runtime CPU model is asked; with MSVC, CPUID leaf 1 is read,
        // where EDX bit 26 reports SSE2. Builds without the SSE2 path never use it.
        __builtin_cpu_init();
        return __builtin_cpu_supports ("sse2") != 0;
#elif TALVORA_HAS_SSE2_PATH && defined(_MSC_VER)
        int info[4] = {};
        __cpuid (info, 1);
        return (info[3] & (1 << 26)) != 0;
#else
        return false;
#endif
    }

    template <typename Op>
    inline void run (float* dst, const float* src, const Op& op)
    {
#if TALVORA_HAS_SSE2_PATH
        // Both paths get the same functor, and in-place operations pass dst as src.
        if (useSimd())
            return kernels::runSse2 (dst, src, op);
#endif
        kernels::runPlain (dst, src, op);
    }

#if TALVORA_HAS_SSE2_PATH && TALVORA_HAS_AVX2_PATH
    /** kernels::exp4 on eight lanes, in the same operations and order. */
    TALVORA_AVX2 inline __m256 exp8 (__m256 x)
    {
        const __m256 one = _mm256_set1_ps (1.0f);

        x = _mm256_min_ps (x, _mm256_set1_ps (expInputLimit));
        x = _mm256_max_ps (x, _mm256_set1_ps (-expInputLimit));

        // k is floor (scaled x + 0.5). Truncation rounds toward zero, so one is subtracted
        // wherever the truncated value came out greater. Example: -1.3 truncates to -1, which is
        // greater, so k is -2.
        __m256 k = _mm256_add_ps (_mm256_mul_ps (x, _mm256_set1_ps (1.44269504088896341f)), _mm256_set1_ps (0.5f));
        const __m256 truncated = _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (k));
        k = _mm256_sub_ps (truncated, _mm256_and_ps (_mm256_cmp_ps (truncated, k, _CMP_GT_OS), one));

        x = _mm256_sub_ps (x, _mm256_mul_ps (k, _mm256_set1_ps (0.693359375f)));
        x = _mm256_sub_ps (x, _mm256_mul_ps (k, _mm256_set1_ps (-2.12194440e-4f)));

        const __m256 r2 = _mm256_mul_ps (x, x);
        __m256 p = _mm256_set1_ps (1.9875691500e-4f);
        p = _mm256_add_ps (_mm256_mul_ps (p, x), _mm256_set1_ps (1.3981999507e-3f));
        p = _mm256_add_ps (_mm256_mul_ps (p, x), _mm256_set1_ps (8.3334519073e-3f));
        p = _mm256_add_ps (_mm256_mul_ps (p, x), _mm256_set1_ps (4.1665795894e-2f));
        p = _mm256_add_ps (_mm256_mul_ps (p, x), _mm256_set1_ps (1.6666665459e-1f));
        p = _mm256_add_ps (_mm256_mul_ps (p, x), _mm256_set1_ps (5.0000001201e-1f));
        p = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (p, r2), x), one);

        // 2^k is built directly by shifting k plus the bias 127 into the float exponent field, and
        // it is then multiplied onto the polynomial.
        const __m256i e = _mm256_add_epi32 (_mm256_cvttps_epi32 (k), _mm256_set1_epi32 (0x7f));
        return _mm256_mul_ps (p, _mm256_castsi256_ps (_mm256_slli_epi32 (e, 23)));
    }

    /** dst = e^(src * inputGain) * outputGain eight at a time: the steps of
        copyScaled, copyExp and scale, each rounded as there. Gains of 1 are skipped. */
    TALVORA_AVX2 void scaledExpEight (float* dst, const float* src, float inputGain, float outputGain)
    {
        const __m256 in = _mm256_set1_ps (inputGain), outGain = _mm256_set1_ps (outputGain);
        for (int i = 0; i < blockSize; i += 8)
        {
            __m256 x = _mm256_loadu_ps (src + i);
            // Skipping a gain of 1 matches copyExp, which applies no gain at all.
            if (inputGain != 1.0f)
                x = _mm256_mul_ps (x, in);
            x = exp8 (x);
            if (outputGain != 1.0f)
                x = _mm256_mul_ps (x, outGain);
            _mm256_storeu_ps (dst + i, x);
        }
    }

    /** True when the exponentials may take the eight-lane path for these blocks. */
    bool expEightFits (const float* dst, const float* src)
    {
        // Needs both the SSE2 detection and WideVectorPath's permission; buffers that
        // kernels::overlapsPartly flags take the other paths.
        return useSimd() && WideVectorPath::use() && ! kernels::overlapsPartly (dst, src);
    }
#endif
}

bool useSimd()
{
    static std::atomic<bool> known { false };

    // Only a positive probe is cached, so without SSE2 the processor is asked again on each call.
    // Relaxed order is enough because any thread that misses the flag computes the same answer.
    if (known.load (std::memory_order_relaxed))
        return true;

    const bool has = processorHasSse2();

    if (has)
        known.store (true, std::memory_order_relaxed);

    return has;
}

void fill (float* dst, float value)                                    { run (dst, dst, kernels::Fill { value }); }
void copyScaled (float* dst, const float* src, float gain)             { run (dst, src, kernels::ScaledCopy { gain }); }
void addScalar (float* dst, float value)                               { run (dst, dst, kernels::AddScalar { value }); }
void add (float* dst, const float* src)                                { run (dst, src, kernels::Add {}); }
void multiply (float* dst, const float* src)                           { run (dst, src, kernels::Multiply {}); }
void scale (float* dst, float gain)                                    { run (dst, dst, kernels::Scale { gain }); }
void copyMin (float* dst, const float* src, float limit)               { run (dst, src, kernels::MinCopy { limit }); }
void copyClamped (float* dst, const float* src, float low, float high) { run (dst, src, kernels::ClampedCopy { low, high }); }
void copyExp (float* dst, const float* src)
{
#if TALVORA_HAS_SSE2_PATH && TALVORA_HAS_AVX2_PATH
    if (expEightFits (dst, src))
        return scaledExpEight (dst, src, 1.0f, 1.0f);
#endif
    run (dst, src, kernels::ExpCopy {});
}

void copyNoteToFrequency (float* dst, const float* src)
{
#if TALVORA_HAS_SSE2_PATH && TALVORA_HAS_AVX2_PATH
    if (expEightFits (dst, src))
        return scaledExpEight (dst, src, 0.057762265f, 8.175799f);
#endif
    // The fallback takes the same three steps in separate passes, in place on dst.
    copyScaled (dst, src, 0.057762265f);
    copyExp (dst, dst);
    scale (dst, 8.175799f);
}

namespace
{
    /** A smoothing state this close to zero is zero: one settling on zero
        would otherwise end in the denormal range and stay there (the
        smallest denormal times the coefficient rounds back to itself), and
        every later sample would cost many times a normal one. */
    float flushedState (float s) noexcept
    {
        return std::abs (s) < 1.0e-20f ? 0.0f : s;
    }
}

void smooth (float& state, float* buffer, float coefficient)
{
    // One-pole lowpass: each output is the coefficient times the previous output plus (1 -
    // coefficient) times the input. Example: coefficient 0.9, state 0 and input 1 give 0.1, then
    // 0.19.
    const float rest = 1.0f - coefficient;
    float s = state;

    for (int i = 0; i < blockSize; ++i)
    {
        s = coefficient * s + rest * buffer[i];
        buffer[i] = s;
    }

    // The flush happens once per block, on the state carried into the next one.
    state = flushedState (s);
}

void smoothPair (float& stateA, float* bufferA, float& stateB, float* bufferB, float coefficient)
{
    // The two recurrences side by side: each waits on its own previous
    // sample only, so their latencies overlap.
    const float rest = 1.0f - coefficient;
    float a = stateA, b = stateB;

    for (int i = 0; i < blockSize; ++i)
    {
        a = coefficient * a + rest * bufferA[i];
        b = coefficient * b + rest * bufferB[i];
        bufferA[i] = a;
        bufferB[i] = b;
    }

    stateA = flushedState (a);
    stateB = flushedState (b);
}
}
}
