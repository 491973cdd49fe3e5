#pragma once

#include <benchmark/benchmark.h>

namespace talvora::bench
{
/** Reports a benchmark's time per iteration as a fraction of the real-time
    budget: iterations of `samplesPerIteration` samples at `sampleRate`.
    A value of 0.01 means the work takes 1 % of the time the audio lasts. */
inline void reportRealtimeFraction (benchmark::State& state, double samplesPerIteration, double sampleRate = 44100.0)
{
    const double budgetSeconds = samplesPerIteration / sampleRate;
    state.counters["rt_fraction"] = benchmark::Counter (
        (double) state.iterations() * budgetSeconds,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}
