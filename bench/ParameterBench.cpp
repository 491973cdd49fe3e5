// Cost of host automation on the audio thread: every slot written (and read
// back, as hosts poll) once per 64-sample block, as a fraction of the
// real-time budget of that block.

#include "bench/BenchSupport.h"
#include "engine/MEngine.h"

namespace
{
void BM_HostWritesEverySlotPerBlock (benchmark::State& state)
{
    talvora::MEngine engine (nullptr);
    float value = 0.25f;

    for (auto _ : state)
    {
        value = value > 0.5f ? 0.25f : 0.75f;   // a real change every block
        for (int slot = 0; slot < talvora::MEngine::numSlots; ++slot)
            engine.setParameter (slot, value);
        benchmark::DoNotOptimize (engine.parametersChanged.load());
    }
    talvora::bench::reportRealtimeFraction (state, 64);
}

void BM_HostReadsEverySlotPerBlock (benchmark::State& state)
{
    talvora::MEngine engine (nullptr);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int slot = 0; slot < talvora::MEngine::numSlots; ++slot)
            sum += engine.getParameter (slot);
        benchmark::DoNotOptimize (sum);
    }
    talvora::bench::reportRealtimeFraction (state, 64);
}
}

BENCHMARK (BM_HostWritesEverySlotPerBlock);
BENCHMARK (BM_HostReadsEverySlotPerBlock);
