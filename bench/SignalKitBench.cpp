// Cost of the signal kit per 64-sample block, as a fraction of the block's
// real-time budget at 44.1 kHz (counter rt_fraction).

#include "BenchSupport.h"

#include "engine/dsp/AdsrEnvelope.h"
#include "engine/dsp/GainRamp.h"
#include "engine/dsp/GeneratorBank.h"
#include "engine/dsp/GlideRamp.h"
#include "engine/dsp/LFO.h"
#include "engine/dsp/SignalContext.h"
#include "engine/dsp/StageEnvelope.h"
#include "engine/dsp/VectorOpsKernels.h"

#include <array>

using namespace talvora;

namespace
{
constexpr int n = 64;

/** Source and destination blocks whose values stay normal (no denormals)
    however often a routine runs over them in place. */
struct Blocks
{
    // Each array holds one float more than a block, so a routine can start one element in and
    // still cover n floats.
    alignas (16) std::array<float, n + 1> a {}, b {};
    Blocks()
    {
        for (int i = 0; i <= n; ++i)
        {
            // a runs from -0.32 at index 0 to 0.32 at index 64; b is all ones.
            a[(size_t) i] = 0.01f * (float) (i - 32);
            b[(size_t) i] = 1.0f;
        }
    }
};

template <typename Op>
void vectorRoutine (benchmark::State& state, Op op, bool simd)
{
    Blocks blocks;
    // With the array aligned to 16 bytes, data() + 1 sits 4 bytes past the boundary, so the SIMD
    // path is timed on unaligned output.
    float* dst = blocks.a.data() + 1; // misaligned, as callers may pass
    const float* src = blocks.b.data();

    for (auto _ : state)
    {
#if TALVORA_HAS_SSE2_PATH
        // Without TALVORA_HAS_SSE2_PATH the flag has no effect and both registered variants time
        // the plain kernel; the void cast then keeps simd used.
        if (simd)
            VectorOps::kernels::runSse2 (dst, src, op);
        else
#endif
            VectorOps::kernels::runPlain (dst, src, op);
        benchmark::DoNotOptimize (dst);
        benchmark::ClobberMemory();
    }
    (void) simd;
    bench::reportRealtimeFraction (state, n);
}

// Each use registers a pair of benchmarks, named with _sse2 and _plain, running the same op.
#define TALVORA_VECTOR_BENCH(name, op) \
    void BM_VectorOps_##name##_sse2 (benchmark::State& s) { vectorRoutine (s, op, true); } \
    void BM_VectorOps_##name##_plain (benchmark::State& s) { vectorRoutine (s, op, false); } \
    BENCHMARK (BM_VectorOps_##name##_sse2); \
    BENCHMARK (BM_VectorOps_##name##_plain);

namespace K = VectorOps::kernels;
TALVORA_VECTOR_BENCH (fill, K::Fill { 0.5f })
TALVORA_VECTOR_BENCH (copyScaled, K::ScaledCopy { 0.5f })
TALVORA_VECTOR_BENCH (addScalar, K::AddScalar { 1.0e-6f })
TALVORA_VECTOR_BENCH (add, K::Add {})
TALVORA_VECTOR_BENCH (multiply, K::Multiply {})
TALVORA_VECTOR_BENCH (scale, K::Scale { 1.0f })
TALVORA_VECTOR_BENCH (copyMin, K::MinCopy { 0.2f })
TALVORA_VECTOR_BENCH (copyClamped, (K::ClampedCopy { -0.1f, 0.1f }))
TALVORA_VECTOR_BENCH (copyExp, K::ExpCopy {})

void BM_VectorOps_smooth (benchmark::State& state)
{
    Blocks blocks;
    float s = 0.0f;
    for (auto _ : state)
    {
        // The same a block is smoothed on every iteration, with s passed along each time.
        VectorOps::smooth (s, blocks.a.data(), 0.99f);
        benchmark::DoNotOptimize (s);
    }
    bench::reportRealtimeFraction (state, n);
}
BENCHMARK (BM_VectorOps_smooth);

//==============================================================================
void BM_GainRamp (benchmark::State& state)
{
    // Selects which ramp path is timed.
    const int mode = (int) state.range (0); // 0 stereo ramp, 1 mono ramp, 2 constant stereo
    Blocks left, right, source;
    float* channels[] = { left.a.data(), right.a.data() };

    GainRamp ramp (0.5f);
    // With this ramp time, a ramp started here does not finish within a run.
    ramp.rampMs = 1.0e6f; // stays ramping for the whole run
    if (mode != 2)
        ramp.setTarget (0.6f, false);
    else
        ramp.setTarget (0.7f, true);

    for (auto _ : state)
    {
        // Fresh input each block, as in use (a gain applied over and over
        // would sink into denormals); the two copies cost about 10 ns.
        left.a = source.a;
        // Copying the arrays resets both channels, which processing changes in place, to the same
        // source values.
        right.a = source.a;
        // If a ramp has finished, its target flips between 0.5 and 0.6, so the ramping paths are
        // timed while a ramp is running.
        if (mode != 2 && ! ramp.isRamping())
            ramp.setTarget (ramp.current > 0.55f ? 0.5f : 0.6f, false);
        if (mode == 1)
            ramp.processMono (channels[0]);
        else
            ramp.processStereo (channels);
        benchmark::ClobberMemory();
    }
    state.SetLabel (mode == 0 ? "stereo ramp" : mode == 1 ? "mono ramp" : "stereo constant");
    bench::reportRealtimeFraction (state, n);
}
BENCHMARK (BM_GainRamp)->Arg (0)->Arg (1)->Arg (2);

//==============================================================================
/** Times renderBlock (out) once per iteration and reports the real-time fraction. */
template <typename RenderBlock>
void timeBlocks (benchmark::State& state, RenderBlock&& renderBlock)
{
    // One output buffer is reused by every call, and DoNotOptimize keeps the writes to it alive.
    std::array<float, n> out {};
    for (auto _ : state)
    {
        renderBlock (out.data());
        benchmark::DoNotOptimize (out.data());
    }
    bench::reportRealtimeFraction (state, n);
}

void BM_AdsrEnvelope (benchmark::State& state)
{
    AdsrEnvelope env;
    Env1Settings s;
    s.attackMs = 1.0e6f; // a long attack: the costliest stage
    s.attackCurve = 50.0f;
    env.setSettings (s);
    env.startStage (AdsrEnvelope::attack, false);

    timeBlocks (state, [&] (float* out)
    {
        // Restarts the attack whenever the envelope has left it, so every block is timed in the
        // attack stage.
        if (env.getStage() != AdsrEnvelope::attack)
            env.startStage (AdsrEnvelope::attack, false);
        env.render (out);
    });
}
BENCHMARK (BM_AdsrEnvelope);

void BM_StageEnvelope (benchmark::State& state)
{
    FixedSignalContext context;
    StageEnvelope env (&context);
    Env2Settings s; // the default: 2 s of stages, repeating, centred
    env.copyFrom (s, 0);

    timeBlocks (state, [&] (float* out) { env.render (out); });
}
BENCHMARK (BM_StageEnvelope);

void BM_GlideRamp (benchmark::State& state)
{
    GlideRamp glide;
    glide.setGlideMs (1.0e6f);
    glide.start (7.0f);

    timeBlocks (state, [&] (float* out)
    {
        // Restarts the glide whenever it has ended, so every block is timed while gliding.
        if (! glide.isGliding())
            glide.start (7.0f);
        glide.render (out);
    });
}
BENCHMARK (BM_GlideRamp);

void BM_LFO (benchmark::State& state)
{
    FixedSignalContext context;
    LFO lfo (&context);
    LfoSettings s;
    s.wave = (int) state.range (0);
    s.rateHz = 5.0f;
    s.env1Depth = 2.0f;
    s.env2Depth = -1.0f;
    s.lateMs = 1.0e6f; // fading in throughout
    lfo.copyFrom (s, 0);
    // Passes a, the ramp from -0.32 to 0.32, and b, all ones, as the two envelope inputs.
    Blocks env;

    // Only sine gets its own label; any other wave index is labelled random glide.
    state.SetLabel (s.wave == LfoWaveTables::sine ? "sine" : "random glide");
    timeBlocks (state, [&] (float* out) { lfo.render (out, env.a.data(), env.b.data()); });
}
BENCHMARK (BM_LFO)->Arg (LfoWaveTables::sine)->Arg (LfoWaveTables::randomGlide);

void BM_GeneratorBank (benchmark::State& state)
{
    static const char* names[] = { "white", "pink", "brown", "pulse", "bell", "cube", "henon" };
    GeneratorBank bank;
    bank.setCurrent ((int) state.range (0));

    // The label is looked up with the same argument that selects the generator.
    state.SetLabel (names[state.range (0)]);
    timeBlocks (state, [&] (float* out)
    {
        // A shape value is pushed before every render, so its handling is part of each timed
        // block.
        bank.pushShape (0.3f);
        bank.render (out);
    });
}
// Registers one benchmark per generator index, from 0 to numGenerators - 1.
BENCHMARK (BM_GeneratorBank)->DenseRange (0, GeneratorBank::numGenerators - 1);
}
