// A host's export of a take that moves the mod wheel, learned to a slot the
// clouds render with, is the same sample for sample whatever the machine's
// load: the wheel re-renders the clouds of the keys just played while notes
// are held and struck again, and the background renders run, are cut short
// or are discarded at a different pace in every export.

#include "engine/GlissaroAudioProcessor.h"
#include "engine/MEngine.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iterator>
#include <thread>
#include <vector>

using namespace talvora;

namespace
{
constexpr int blockSize = 256;
constexpr double rate = 48000.0;
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
// The sanitizers run every render many times slower: the first preset's take
// for its first second (three overlapping notes, one key struck again while
// it rings) is enough.
constexpr int numBlocks = 200;
constexpr unsigned maxBusyThreads = 2;
constexpr size_t maxCases = 1;
#else
constexpr int numBlocks = 480;   // 2.56 s
constexpr unsigned maxBusyThreads = 64;
constexpr size_t maxCases = 2;
#endif

juce::MemoryBlock factoryPreset (const char* path)
{
    juce::MemoryBlock data;
    juce::File (TALVORA_FACTORY_CONTENT).getChildFile ("Factory Presets").getChildFile (path).loadFileAsData (data);
    return data;
}

/** The take: the wheel sweeps every 20 ms, overlapping notes, keys struck
    again while they ring out. */
juce::MidiBuffer takeEvents (int block)
{
    struct Note { double start, length; int key; };
    static constexpr Note notes[] = { { 0.0, 1.5, 60 }, { 0.2, 1.2, 64 }, { 0.5, 2.0, 67 }, { 1.0, 0.8, 60 },
                                      { 1.4, 1.0, 72 }, { 1.9, 1.5, 64 }, { 2.2, 0.6, 60 }, { 2.5, 1.0, 67 },
                                      { 3.0, 1.5, 55 }, { 3.3, 1.2, 60 }, { 3.6, 0.9, 64 } };
    const auto from = (juce::int64) block * blockSize;
    juce::MidiBuffer midi;
    auto add = [&] (double seconds, const juce::MidiMessage& m)
    {
        const auto at = (juce::int64) std::llround (seconds * rate);
        if (at >= from && at < from + blockSize)
            midi.addEvent (m, (int) (at - from));
    };
    for (const auto& n : notes)
    {
        add (n.start, juce::MidiMessage::noteOn (1, n.key, (juce::uint8) 100));
        add (n.start + n.length, juce::MidiMessage::noteOff (1, n.key));
    }
    for (int i = 0; i < 250; ++i)
        add (i * 0.02, juce::MidiMessage::controllerEvent (1, 1, (int) (63.5 + 63.5 * std::sin (i * 0.042))));
    return midi;
}

/** The take rendered offline, both channels. sleepPerBlockMs lets the
    background renders finish between blocks; busyThreads compete with them
    for the cores. */
std::vector<float> renderTake (const char* presetPath, int sleepPerBlockMs, int busyThreads)
{
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    processor.setNonRealtime (true);
    processor.prepareToPlay (rate, blockSize);
    const auto preset = factoryPreset (presetPath);
    EXPECT_EQ (engine.loadStateFromMemory (preset.getData(), (int) preset.getSize()), MEngine::StateLoad::loaded);

    std::atomic<bool> done { false };
    std::vector<std::thread> load;
    for (int i = 0; i < busyThreads; ++i)
        load.emplace_back ([&] { while (! done.load()) {} });

    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int block = 0; block < numBlocks; ++block)
    {
        auto midi = takeEvents (block);
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
        if (sleepPerBlockMs > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (sleepPerBlockMs));
    }
    done.store (true);
    for (auto& t : load)
        t.join();
    return out;
}
}

TEST (OfflineWheelRender, ATakeWithWheelMovesRendersIdenticallyUnderAnyLoad)
{
    const struct { const char* preset; const char* wheel; } cases[] = {
        // The wheel moves every frozen tap with a random LFO.
        { "Clouds/Frozen Breath.tlv", "Talv-Mod LFO" },
        // The wheel reshapes the oscillator the clouds render from.
        { "Leads/Stadium Lead.tlv", "VCO-2 Shape" },
    };
    for (size_t i = 0; i < std::min (maxCases, std::size (cases)); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.preset);
        const auto slow = renderTake (c.preset, 3, 0);
        const auto loaded = renderTake (c.preset, 0, (int) std::clamp (std::thread::hardware_concurrency(), 2u, maxBusyThreads));
        ASSERT_EQ (slow.size(), loaded.size());

        const auto difference = test::compareSamples (slow, loaded);
        EXPECT_EQ (difference.count, 0u) << "first at block " << difference.first / (2 * blockSize);
    }
}
