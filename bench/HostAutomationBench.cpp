// Host automation as a VST3 host sends it: every one of the 128 host slots
// written by a small move before each 64-sample block, on the audio thread,
// with 16 voices of the initial sound sounding; against the same blocks
// without writes, of the initial sound and of the sound as moved. Then the writers' gate under contention: the audio
// thread's own write while a host thread floods it, and an editor write while
// three host threads write flat out (percentiles of single writes).

#include "support/RealtimeGuard.h"
#include "bench/BenchSupport.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"
#include "engine/parameters/UnitCurve.h"
#include "engine/voices/VoiceManager.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using talvora::MEngine;
namespace P = talvora::ParameterId;

/** How the host moves the slots before each block. */
enum class Automation
{
    none,
    /** Continuous slots move a little; switches and selectors are sent the
        value they hold, as an automation lane that holds them does. */
    realistic,
    /** As realistic, but switches and selectors move a little too, staying
        where they are (a lane drawn with a slight slope). */
    switchesMoveToo,
    /** No writes, on the sound switchesMoveToo plays: every slot moved once
        to the middle of its moves before the blocks are timed (a depth off
        zero makes the voices compute their LFO and Env-2). */
    noneOnTheSoundAsMoved
};

/** An engine of the initial sound with 16 held notes. */
struct SixteenHeldNotes
{
    explicit SixteenHeldNotes (bool clouds)
    {
        engine.getVoiceManager().setMaxVoices (16);
        engine.setNumVoices (16);
        if (clouds)
            engine.setTalvoraActive (true);
        engine.prepare (44100.0, 64);

        // The first renders of every key are done before the blocks are timed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (5);
        while (clouds && ! engine.getPool().isSettled() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));

        juce::MidiBuffer notes;
        for (int v = 0; v < 16; ++v)
            notes.addEvent (juce::MidiMessage::noteOn (1, 40 + v * 2, (juce::uint8) 100), 0);
        engine.process (buffer, notes);

        for (int slot = 0; slot < MEngine::numSlots; ++slot)
        {
            const auto& s = engine.getSlot (slot);
            held[(size_t) slot] = engine.getParameter (slot);
            isSwitch[(size_t) slot] = s.curve == talvora::UnitCurve::onOff || s.curve == talvora::UnitCurve::selector;
        }
    }

    /** The value of the slot for block `block`: a move of a few thousandths
        around the value it held, which never crosses a switch's or a
        selector's threshold. */
    float valueFor (int slot, int block, Automation automation) const noexcept
    {
        const float base = held[(size_t) slot];
        if (automation == Automation::realistic && isSwitch[(size_t) slot])
            return base;
        const float move = automation == Automation::noneOnTheSoundAsMoved ? 0.00175f
                                                                           : 0.0005f * (float) ((block + slot) % 8);
        return base > 0.5f ? base - move : base + move;
    }

    void writeEverySlot (int block, Automation automation)
    {
        for (int slot = 0; slot < MEngine::numSlots; ++slot)
            engine.setParameter (slot, valueFor (slot, block, automation));
    }

    MEngine engine { nullptr };
    juce::AudioBuffer<float> buffer { 2, 64 };
    juce::MidiBuffer midi;
    std::array<float, MEngine::numSlots> held {};
    std::array<bool, MEngine::numSlots> isSwitch {};
};

void BM_HostAutomationEveryBlock (benchmark::State& state)
{
    const bool clouds = state.range (0) != 0;
    const auto automation = (Automation) state.range (1);
    SixteenHeldNotes f (clouds);

    int block = 0;
    if (automation == Automation::noneOnTheSoundAsMoved)
    {
        f.writeEverySlot (block, automation);
        for (int i = 0; i < 8; ++i)
            f.engine.process (f.buffer, f.midi);
    }
    talvora::test::RealtimeGuard allocations;
    for (auto _ : state)
    {
        if (automation == Automation::realistic || automation == Automation::switchesMoveToo)
            f.writeEverySlot (block, automation);
        f.engine.process (f.buffer, f.midi);
        benchmark::DoNotOptimize (f.buffer.getReadPointer (0));
        ++block;
    }
    state.counters["allocations"] = (double) allocations.getAllocations();
    if (f.engine.getVoiceManager().getNumSoundingVoices() != 16)
        state.SkipWithError ("voices stopped sounding");
    talvora::bench::reportRealtimeFraction (state, 64);
}

/** The writes of BM_HostAutomationEveryBlock alone, without the blocks: what
    the writers' gate and the value map cost, apart from what the voices do
    when they take the new settings. */
void BM_HostAutomationWritesOnly (benchmark::State& state)
{
    const auto automation = (Automation) state.range (0);
    SixteenHeldNotes f (false);

    int block = 0;
    talvora::test::RealtimeGuard allocations;
    for (auto _ : state)
        f.writeEverySlot (block++, automation);
    state.counters["allocations"] = (double) allocations.getAllocations();
    talvora::bench::reportRealtimeFraction (state, 64);
}

//==============================================================================
/** Threads that write every slot, flat out, until told to stop. */
class HostFlood
{
public:
    HostFlood (MEngine& engine, int threads)
    {
        for (int t = 0; t < threads; ++t)
            workers.emplace_back ([this, &engine, t]
            {
                running.fetch_add (1);
                for (int round = 0; ! stop.load (std::memory_order_relaxed); ++round)
                    for (int slot = 0; slot < MEngine::numSlots; ++slot)
                        engine.setParameter (slot, 0.3f + 0.001f * (float) ((round + slot + t) % 16));
            });
        while (running.load() < threads)
            std::this_thread::yield();
    }

    ~HostFlood()
    {
        stop.store (true);
        for (auto& w : workers)
            w.join();
    }

private:
    std::atomic<bool> stop { false };
    std::atomic<int> running { 0 };
    std::vector<std::thread> workers;
};

/** Single-write times in microseconds, reported as percentiles. */
class WriteTimes
{
public:
    explicit WriteTimes (size_t capacity) { micros.reserve (capacity); }

    template <typename Write>
    void time (Write&& write)
    {
        const auto start = std::chrono::steady_clock::now();
        write();
        const auto end = std::chrono::steady_clock::now();
        if (micros.size() < micros.capacity())
            micros.push_back (std::chrono::duration<double, std::micro> (end - start).count());
    }

    void report (benchmark::State& state)
    {
        if (micros.empty())
            return;
        std::sort (micros.begin(), micros.end());
        auto at = [this] (double q) { return micros[std::min (micros.size() - 1, (size_t) (q * (double) micros.size()))]; };
        state.counters["p50_us"] = at (0.5);
        state.counters["p99_us"] = at (0.99);
        state.counters["p99.9_us"] = at (0.999);
        state.counters["max_us"] = micros.back();
        state.counters["writes"] = (double) micros.size();
    }

private:
    std::vector<double> micros;
};

void BM_AudioThreadWriteWhileHostFloods (benchmark::State& state)
{
    MEngine engine (nullptr);
    engine.prepare (44100.0, 64);
    HostFlood flood (engine, 1);

    // The audio thread: a block, then a few writes of its own (MIDI learn, a
    // host's writes inside process), each timed.
    constexpr int writesPerBlock = 8;
    WriteTimes times ((size_t) state.max_iterations * writesPerBlock);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    int block = 0;
    for (auto _ : state)
    {
        engine.process (buffer, midi);
        for (int w = 0; w < writesPerBlock; ++w)
        {
            const int slot = (block * writesPerBlock + w) % 72;
            times.time ([&] { engine.setParameter (slot, 0.6f + 0.001f * (float) (block % 16)); });
        }
        ++block;
    }
    times.report (state);
}

void BM_EditorWriteWhileHostThreadsFlood (benchmark::State& state)
{
    MEngine engine (nullptr);
    engine.prepare (44100.0, 64);
    HostFlood flood (engine, (int) state.range (0));

    WriteTimes times ((size_t) state.max_iterations);
    int n = 0;
    for (auto _ : state)
    {
        const float cutoff = 1000.0f + (float) (n++ % 100);
        times.time ([&] { engine.setValue (P::vcfCutoff, cutoff, 0); });
        // An editor writes at the pace of a mouse, not flat out.
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    times.report (state);
}
}

BENCHMARK (BM_HostAutomationEveryBlock)
    ->ArgNames ({ "clouds", "automation" })
    ->ArgsProduct ({ { 0, 1 }, { 0, 1, 2, 3 } })
    ->MinTime (2.0);
BENCHMARK (BM_HostAutomationWritesOnly)->ArgName ("automation")->Arg (1)->Arg (2);
BENCHMARK (BM_AudioThreadWriteWhileHostFloods)->Iterations (20000)->UseRealTime();
BENCHMARK (BM_EditorWriteWhileHostThreadsFlood)->ArgName ("hostThreads")->Arg (0)->Arg (3)->Iterations (3000)->UseRealTime();
