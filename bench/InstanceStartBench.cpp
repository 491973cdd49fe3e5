// Cost of starting one more instance in a process that already runs one: a
// host's scan, or a second track. Constructing the processor and preparing
// it as a host does, while the first instance lives on.

#include "engine/GlissaroAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{
void prepareAsHost (talvora::GlissaroAudioProcessor& processor, double rate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}

void BM_SecondInstanceConstructAndPrepare (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    talvora::GlissaroAudioProcessor first;
    prepareAsHost (first, rate, 512);

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto second = std::make_unique<talvora::GlissaroAudioProcessor>();
        prepareAsHost (*second, rate, 512);
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());

        second->releaseResources();
        second.reset();
    }
    first.releaseResources();
}
}

BENCHMARK (BM_SecondInstanceConstructAndPrepare)->Arg (44100)->Arg (48000)->Iterations (20)->UseManualTime()->Unit (benchmark::kMillisecond);
