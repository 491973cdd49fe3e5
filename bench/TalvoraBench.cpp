// Cost of the delay cloud: the full pre-render of one key's cloud on the render
// worker ("Talv-Render" 5000 ms, density 32, the built-in "steady" model) in
// seconds and as a multiple of real time, and one 64-sample block of a voice
// cloud played through its resampler; each with the memory of its stores.

#include "bench/BenchSupport.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvora.h"
#include "engine/dsp/DelayNetwork.h"

#include <chrono>
#include <memory>

namespace
{
constexpr float benchRate = 44100.0f;
constexpr float renderMs = 5000.0f;

/** An engine with the clouds on (set directly, so its pool renders nothing of
    its own) and the default sound at density 32 with model 0. */
void setUpCloudSound (talvora::MEngine& engine)
{
    engine.talvoraActive.store (true);
    engine.changeSound ([] (talvora::SoundSettings& s)
    {
        auto& t = s.talvora;
        t.renderMs = renderMs;
        t.density = 32;
        t.modelIndex = 0;
    });
}

std::unique_ptr<talvora::MTalvora> makeCloud (talvora::MEngine& engine, int key)
{
    auto cloud = std::make_unique<talvora::MTalvora> (engine, key);
    cloud->setSampleRate (benchRate);
    cloud->active.store (true);
    return cloud;
}

void BM_CloudPreRender (benchmark::State& state)
{
    talvora::MEngine engine (nullptr);
    setUpCloudSound (engine);
    // Argument: the number of taps the LFO modulates (cubic reads instead of copies).
    const int modulated = (int) state.range (0);
    engine.changeSound ([modulated] (talvora::SoundSettings& s)
    {
        s.talvora.modDelays = modulated;
        s.talvora.modLfo = modulated > 0 ? 50.0f : 0.0f;
    });
    auto cloud = makeCloud (engine, 60);

    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        cloud->runJob();
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (cloud->jobState.load());
    }
    const double perRender = seconds / (double) state.iterations();
    state.counters["render_s"] = perRender;
    state.counters["x_realtime"] = renderMs / 1000.0 / perRender;
    state.counters["stores_MB"] = (double) cloud->getNetwork().getMemoryBytes() / 1.0e6;
}
BENCHMARK (BM_CloudPreRender)->Arg (0)->Arg (32)->Unit (benchmark::kMillisecond)->Iterations (3);

void BM_VoiceCloudBlock (benchmark::State& state)
{
    talvora::MEngine engine (nullptr);
    setUpCloudSound (engine);
    auto pool = makeCloud (engine, 60);
    pool->runJob();

    talvora::MTalvora voiceCloud (engine, 127);
    voiceCloud.setSampleRate (benchRate);
    voiceCloud.getNetwork().allocateVoiceStores();
    voiceCloud.active.store (true);
    voiceCloud.takeOver (*pool, talvora::MTalvora::noteCopy, engine.getAudioSound().sound);

    float rates[64], left[64], right[64];
    std::fill (rates, rates + 64, 1.0f);
    float* channels[2] = { left, right };
    for (auto _ : state)
    {
        std::fill (left, left + 64, 0.0f);
        std::fill (right, right + 64, 0.0f);
        voiceCloud.modulation.render (nullptr);
        voiceCloud.render (channels, rates);
        benchmark::DoNotOptimize (left);
    }
    talvora::bench::reportRealtimeFraction (state, 64.0);
    state.counters["stores_MB"] = (double) voiceCloud.getNetwork().getMemoryBytes() / 1.0e6;
}
BENCHMARK (BM_VoiceCloudBlock);
}
