// The factory bank's load times at 48 kHz, through a prepared processor:
// for a preset with the delay clouds, from loading it until every cloud of
// the 49-key range is rendered (each preset at its own render length); for
// a classic preset, the load itself. Each reports its slowest preset.
// And what an idle instance costs: a 64-sample host block at 44.1 kHz with
// no note sounding (its clouds rendered), reported for the slowest preset.

#include "bench/ScratchHome.h"
#include "engine/GlissaroAudioProcessor.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvoraPool.h"
#include "tools/talvora-factory/BankRender.h"
#include "tools/talvora-factory/ScopedContentRoot.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using talvora::BankRender;

/** The build's factory content as the engine's, for the benchmark's life. */
struct BuiltBank
{
    talvora::bench::ScratchHome home;
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("talvora-bench-bank", "");
    talvora::ScopedContentRoot content { root, juce::File (TALVORA_FACTORY_CONTENT) };
    juce::Array<juce::File> presets = BankRender::listPresets (content.getContentFolder().getChildFile ("Factory Presets"));

    ~BuiltBank() { root.deleteRecursively(); }
};

/** A processor prepared as a host prepares it. */
struct Prepared
{
    talvora::GlissaroAudioProcessor processor;
    talvora::MEngine& engine = processor.getEngine();

    Prepared()
    {
        processor.setRateAndBufferSizeDetails (BankRender::sampleRate, 512);
        processor.prepareToPlay (BankRender::sampleRate, 512);
    }
    ~Prepared() { processor.releaseResources(); }
};

bool usesClouds (const juce::File& preset)
{
    Prepared p;
    return p.engine.loadPresetFile (preset) && p.engine.isTalvoraActive();
}

/** The slowest of the presets timed, reported as the benchmark's time and label. */
struct Slowest
{
    double seconds = 0.0;
    juce::File preset;
    int counted = 0;

    void add (const juce::File& p, double s)
    {
        ++counted;
        if (s > seconds)
        {
            seconds = s;
            preset = p;
        }
    }

    void report (benchmark::State& state) const
    {
        state.SetIterationTime (seconds);
        state.SetLabel ((preset.getParentDirectory().getFileName() + "/" + preset.getFileNameWithoutExtension()).toStdString());
        state.counters["slowest_ms"] = seconds * 1000.0;
        state.counters["presets"] = counted;
    }
};

void BM_CloudPresetLoadUntilEveryCloudIsRendered (benchmark::State& state)
{
    BuiltBank bank;
    for (auto _ : state)
    {
        Slowest slowest;
        for (const auto& preset : bank.presets)
        {
            if (! usesClouds (preset))
                continue;
            Prepared p;
            auto& pool = p.engine.getPool();
            const auto start = Clock::now();
            p.engine.loadPresetFile (preset);
            // What the engine's timer does on the message thread, at once.
            p.engine.runDeferredWork();
            p.engine.requestStampedFullRender (true);
            while (! pool.isSettled())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            slowest.add (preset, std::chrono::duration<double> (Clock::now() - start).count());
        }
        slowest.report (state);
    }
}

void BM_ClassicPresetLoad (benchmark::State& state)
{
    constexpr int loadsPerPreset = 5;
    BuiltBank bank;
    for (auto _ : state)
    {
        Slowest slowest;
        for (const auto& preset : bank.presets)
        {
            if (usesClouds (preset))
                continue;
            // Each load into a freshly prepared processor, as after a start.
            double seconds = 0.0;
            for (int i = 0; i < loadsPerPreset; ++i)
            {
                Prepared p;
                const auto start = Clock::now();
                p.engine.loadPresetFile (preset);
                seconds += std::chrono::duration<double> (Clock::now() - start).count() / loadsPerPreset;
            }
            slowest.add (preset, seconds);
        }
        slowest.report (state);
    }
}
}

void BM_IdleInstanceBlockEveryPreset (benchmark::State& state)
{
    constexpr int blockSize = 64;
    constexpr int runsTimed = 31;
    constexpr int blocksPerRun = 1000;
    BuiltBank bank;
    for (auto _ : state)
    {
        Slowest slowest;
        for (const auto& preset : bank.presets)
        {
            talvora::GlissaroAudioProcessor processor;
            processor.setRateAndBufferSizeDetails (44100.0, blockSize);
            processor.prepareToPlay (44100.0, blockSize);
            auto& engine = processor.getEngine();
            engine.loadPresetFile (preset);
            engine.runDeferredWork();
            engine.requestStampedFullRender (true);
            while (! engine.getPool().isSettled())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            for (int b = 0; b < 100; ++b)
                processor.processBlock (buffer, midi);

            // The median of many short runs, so a run the machine interrupted does not count.
            std::vector<double> runs;
            for (int run = 0; run < runsTimed; ++run)
            {
                const auto start = Clock::now();
                for (int b = 0; b < blocksPerRun; ++b)
                {
                    processor.processBlock (buffer, midi);
                    benchmark::DoNotOptimize (buffer.getReadPointer (0));
                }
                runs.push_back (std::chrono::duration<double> (Clock::now() - start).count() / blocksPerRun);
            }
            std::nth_element (runs.begin(), runs.begin() + runsTimed / 2, runs.end());
            slowest.add (preset, runs[(size_t) runsTimed / 2]);
            processor.releaseResources();
        }
        slowest.report (state);
        state.counters["slowest_us"] = slowest.seconds * 1.0e6;
    }
}

BENCHMARK (BM_CloudPresetLoadUntilEveryCloudIsRendered)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ClassicPresetLoad)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_IdleInstanceBlockEveryPreset)->Iterations (1)->UseManualTime()->Unit (benchmark::kMicrosecond);
