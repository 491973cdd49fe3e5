// Cost of one 64-sample delay-network block at density 32 as a fraction of the
// block's real-time budget at 44.1 kHz (counter rt_fraction), and the store
// memory of the clouds at default settings (counters in MB).

#include "BenchSupport.h"

#include "engine/persistence/ModelTable.h"
#include "engine/dsp/DelayNetwork.h"

#include <array>
#include <cmath>
#include <memory>

using namespace talvora;

namespace
{
constexpr int n = 64;
constexpr float rate = 44100.0f;
constexpr double megabyte = 1024.0 * 1024.0;

/** A pool cloud at the default sound: steady model, "Talv-Size" 100, spread 50 %. */
void prepareDefaultPool (DelayNetwork& net, int modulatedTaps)
{
    net.setSampleRate (rate);
    net.resetDelays();
    net.setDensity (32, true);
    net.setModulatedTaps (modulatedTaps);
    net.setSpread (0.5f);
    net.setTapDelays (ModelTable::getSteadyTimes().data(), 100.0f);
    net.allocateCloudStores (true, false);
    net.clearStores();
    net.startFadeIn (0.0f);
}

void networkBlock (benchmark::State& state, int modulatedTaps)
{
    auto net = std::make_unique<DelayNetwork>();
    prepareDefaultPool (*net, modulatedTaps);

    std::array<float, n> lfo {}, mono {}, left {}, right {};
    for (int i = 0; i < n; ++i)
        lfo[(size_t) i] = std::sin (0.1f * (float) i);
    DelayModulation modulation;
    modulation.blocks.lfo = lfo.data();
    modulation.lfoDepth = modulatedTaps > 0 ? 50.0f : 0.0f;

    // Fill the delay lines so the taps read real samples.
    uint32_t seed = 1;
    auto noise = [&] {
        for (auto& x : mono)
        {
            seed = seed * 1664525u + 1013904223u;
            x = (float) (seed >> 9) / 8388608.0f - 1.0f;
        }
    };
    for (int b = 0; b < 2000; ++b)
    {
        noise();
        net->render (nullptr, mono.data(), modulation);
    }

    for (auto _ : state)
    {
        noise();
        left.fill (0.0f);
        right.fill (0.0f);
        float* channels[2] = { left.data(), right.data() };
        net->render (channels, mono.data(), modulation);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    bench::reportRealtimeFraction (state, n);
}

void BM_DelayNetworkBlockDensity32 (benchmark::State& state) { networkBlock (state, 0); }
void BM_DelayNetworkBlockDensity32AllModulated (benchmark::State& state) { networkBlock (state, 32); }

/** Store memory: one pool cloud and one voice network at default settings,
    the pool's two rows over 49 and 88 keys, and 16 voices with two networks each. */
void BM_DelayStoreMemory (benchmark::State& state)
{
    auto pool = std::make_unique<DelayNetwork>();
    auto voice = std::make_unique<DelayNetwork>();
    for (auto _ : state)
    {
        prepareDefaultPool (*pool, 0);
        voice->setSampleRate (rate);
        voice->allocateVoiceStores();
    }
    const double poolMb = (double) pool->getMemoryBytes() / megabyte;
    const double voiceMb = (double) voice->getMemoryBytes() / megabyte;
    state.counters["pool_cloud_MB"] = poolMb;
    state.counters["voice_network_MB"] = voiceMb;
    state.counters["pool_49_keys_MB"] = poolMb * 2 * 49;
    state.counters["pool_88_keys_MB"] = poolMb * 2 * 88;
    state.counters["voices_16_MB"] = voiceMb * 2 * 16;
}
}

BENCHMARK (BM_DelayNetworkBlockDensity32);
BENCHMARK (BM_DelayNetworkBlockDensity32AllModulated);
BENCHMARK (BM_DelayStoreMemory)->Iterations (1);
