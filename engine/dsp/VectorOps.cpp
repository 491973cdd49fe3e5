#include "engine/dsp/VectorOps.h"

#include "engine/dsp/VectorOpsKernels.h"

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
        if (useSimd())
            return kernels::runSse2 (dst, src, op);
#endif
        kernels::runPlain (dst, src, op);
    }
}

bool useSimd()
{
    static std::atomic<bool> known { false };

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
void copyExp (float* dst, const float* src)                            { run (dst, src, kernels::ExpCopy {}); }

void copyNoteToFrequency (float* dst, const float* src)
{
    copyScaled (dst, src, 0.057762265f);
    copyExp (dst, dst);
    scale (dst, 8.175799f);
}

void smooth (float& state, float* buffer, float coefficient)
{
    const float rest = 1.0f - coefficient;
    float s = state;

    for (int i = 0; i < blockSize; ++i)
    {
        s = coefficient * s + rest * buffer[i];
        buffer[i] = s;
    }

    state = s;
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

    stateA = a;
    stateB = b;
}
}
}
