// The render pool: memory of the pool clouds' delay stores with the delay
// cloud on, and the time of a full re-render of the default key range on the
// one render worker.

#include "bench/BenchSupport.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvora.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"

#include <chrono>
#include <thread>

namespace
{
using talvora::MEngine;
namespace P = talvora::ParameterId;

void waitSettled (talvora::MTalvoraPool& pool)
{
    while (! pool.isSettled())
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
}

/** Default settings with "Talv-Active" on; range(0) is "Number of Keys". */
void BM_PoolStoreMemory (benchmark::State& state)
{
    const int numberOfKeys = (int) state.range (0);
    MEngine engine (nullptr);
    engine.setValue (P::talvRender, 0.0f, 0); // the stores, not the renders, are measured
    engine.changeNumberOfKeys (numberOfKeys);
    engine.setTalvoraActive (true);
    engine.prepare (44100.0, 64);
    waitSettled (engine.getPool());

    size_t bytes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (bytes = engine.getPool().getStoreBytes());

    state.counters["MiB"] = (double) bytes / (1024.0 * 1024.0);
    state.counters["clouds"] = 2.0 * numberOfKeys;
    MEngine::setNumberOfKeys (49);
}

/** Every cloud of 49 keys re-rendered: "Talv-Render" 5000 ms, density 32, the
    first built-in model. rt_multiple = rendered cloud time / wall time. */
void BM_FullRerender49Keys (benchmark::State& state)
{
    MEngine engine (nullptr);
    engine.changeNumberOfKeys (49);
    engine.setValue (P::talvRender, 0.0f, 0);
    engine.setTalvoraActive (true);
    engine.prepare (44100.0, 64);
    waitSettled (engine.getPool());
    engine.setValue (P::talvDensity, 32.0f, 0);
    engine.setValue (P::talvRender, 5000.0f, 0);
    engine.resetTalvoras();

    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        engine.getPool().requestRenderAll();
        // Nothing counts as settled until the scheduler has queued the requests.
        waitSettled (engine.getPool());
        seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (seconds);
    }

    int rendered = 0;
    for (int key = 0; key < 128; ++key)
        if (auto* cloud = engine.getPool().getCloud (1, key))
            rendered += cloud->jobState.load() == talvora::MTalvora::rendered ? 1 : 0;
    state.counters["rendered"] = rendered;
    state.counters["seconds"] = seconds;
    state.counters["rt_multiple"] = 49.0 * 5.0 / seconds;
}
}

/** One pool cloud's job run directly on this thread ("Talv-Render" 5000 ms,
    density range(0)). */
void BM_OneCloudRender (benchmark::State& state)
{
    MEngine engine (nullptr);
    engine.setTalvoraActive (true);
    engine.prepare (44100.0, 64);
    engine.setValue (P::talvDensity, (float) state.range (0), 0);
    engine.setValue (P::talvRender, 5000.0f, 0);
    talvora::MTalvora cloud (engine, 60);
    for (auto _ : state)
        cloud.runJob();
    state.counters["rt_multiple"] = benchmark::Counter (5.0 * (double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (BM_OneCloudRender)->Arg (1)->Arg (32)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PoolStoreMemory)->Arg (49)->Arg (88)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FullRerender49Keys)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
