// The sound settings reach the audio thread, the render worker and the voices
// whole while host threads, the message thread and the audio thread write them.
// Run under ThreadSanitizer these tests are the race check of every path; in
// the other builds they count what the voices copied. Every bound is a count.

#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "engine/parameters/ParameterId.h"
#include "engine/PublishedRecord.h"
#include "engine/voices/SynthVoice.h"
#include "engine/parameters/UnitCurve.h"
#include "engine/voices/VoiceManager.h"
#include "support/FullAutomationScope.h"

#include <gtest/gtest.h>
#include <array>
#include <atomic>
#include <cmath>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

using namespace talvora;

namespace
{
namespace P = ParameterId;

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int scale = 8;   // the sanitizers run every step many times slower
#else
constexpr int scale = 1;
#endif

/** A record whose words all hold the same number: any mix of two publishes shows. */
struct Stamped
{
    std::array<std::uint32_t, 301> words {};
};
}

TEST (PublishedRecord, ReadersOnlyEverCopyOnePublishWhole)
{
    PublishedRecord<Stamped> record;
    const std::uint32_t publishes = 400000 / (std::uint32_t) scale;
    std::atomic<bool> done { false };
    std::atomic<int> mixed { 0 }, backwards { 0 }, reads { 0 };

    auto reader = [&]
    {
        std::uint32_t last = 0;
        while (! done.load())
        {
            const auto copy = record.read();
            const auto first = copy.words[0];
            for (auto word : copy.words)
                if (word != first)
                {
                    mixed.fetch_add (1);
                    break;
                }
            if (first < last)
                backwards.fetch_add (1);
            last = first;
            reads.fetch_add (1);
        }
    };
    std::thread readers[] = { std::thread (reader), std::thread (reader) };

    Stamped next;
    for (std::uint32_t n = 1; n <= publishes; ++n)
    {
        next.words.fill (n);
        record.publish (next);
    }
    while (reads.load() < 1000)
        std::this_thread::yield();
    done.store (true);
    for (auto& t : readers)
        t.join();

    EXPECT_EQ (mixed.load(), 0);
    EXPECT_EQ (backwards.load(), 0) << "a reader never goes back to an older publish";
    EXPECT_EQ (record.read().words[7], publishes);
    EXPECT_EQ (record.getPublishCount(), publishes);
}

// Notes in 64-sample blocks on an audio thread, while a host thread writes
// every parameter through the wrappers' call, the message thread writes every
// one as the editor's knobs do and runs the engine's timer work, and the
// render worker renders the clouds those writes ask for.
TEST (SettingsHandOver, NotesWritesAndRendersFromEveryThreadAtOnce)
{
    juce::ScopedJuceInitialiser_GUI messageThread;   // this test's thread is the message thread
    FullAutomationScope fullAutomation (true);   // the clouds' slots are host slots too
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    engine.setValue (P::talvRender, 20.0f, 0);   // short renders, so the worker renders many
    engine.setValue (P::talvSize, 10.0f, 0);
    engine.setValue (P::talvActive, 1.0f, 0);
    processor.prepareToPlay (44100.0, 64);

    const int targetBlocks = 3000 / scale + 100;
    const int targetRounds = 200 / scale + 5;
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 }, hostRounds { 0 }, editorRounds { 0 }, badSamples { 0 };

    std::thread audio ([&]
    {
        std::mt19937 random (7);
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        while (! done.load())
        {
            midi.clear();
            const int key = 36 + (int) (random() % 49);
            midi.addEvent (random() % 2 == 0 ? juce::MidiMessage::noteOn (1, key, (juce::uint8) 100)
                                             : juce::MidiMessage::noteOff (1, key), 0);
            processor.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        badSamples.fetch_add (1);
            const int n = blocks.fetch_add (1) + 1;
            if (n >= targetBlocks && hostRounds.load() >= targetRounds && editorRounds.load() >= targetRounds)
                done.store (true);
        }
    });

    std::thread host ([&]
    {
        std::mt19937 random (11);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        while (! done.load())
        {
            for (auto* parameter : processor.getParameters())
                parameter->setValueNotifyingHost (unit (random));
            hostRounds.fetch_add (1);
        }
    });

    std::mt19937 random (13);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    while (! done.load())
    {
        for (int slot = 0; slot < MEngine::numSlots; ++slot)
        {
            const auto& s = engine.getSlot (slot);
            // Switching the clouds or the polyphony reconfigures voices under
            // the busy flag: the render pool's own stress test covers those.
            if (s.isFree() || s.parameterId == P::talvActive || s.parameterId == P::maxNumVoices)
                continue;
            const auto value = (float) denormaliseValue (s.minimum, s.maximum, s.curve, unit (random));
            engine.setValueNotifyingHost (s.parameterId, value, 0);
        }
        engine.timerTick();
        engine.requestStampedFullRender (true);
        editorRounds.fetch_add (1);
    }

    audio.join();
    host.join();
    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_GE (blocks.load(), targetBlocks);
}

namespace
{
/** One parameter of the probe: written alternately as a and b (host values),
    and the fields each voice copies of it. */
struct ProbeRow
{
    const char* name;
    float a, b;
    std::vector<float> (*copied) (const SynthVoice&);
};

std::vector<float> oscillatorFields (const SynthVoice& v, float OscillatorSettings::* field)
{
    return { v.getOscillators()[0].settings.*field, v.getOscillators()[1].settings.*field };
}

const ProbeRow probeRows[] = {
    { "VCO-Mod Env-1", 0.1f, 0.9f, [] (const SynthVoice& v) { return oscillatorFields (v, &OscillatorSettings::env1Depth); } },
    { "VCF-Mod Env-2", 0.2f, 0.85f, [] (const SynthVoice& v) { return std::vector<float> { v.getSettings().vcf.env2Depth }; } },
    { "Dry/Wet Mix", 0.0f, 1.0f, [] (const SynthVoice& v) { return std::vector<float> { v.getSettings().mix.wetGain, v.getSettings().mix.dryGain }; } },
    { "VCO Mix", 0.0f, 1.0f, [] (const SynthVoice& v) { return oscillatorFields (v, &OscillatorSettings::gain); } },
    { "Env-1 Sensitivity", 0.1f, 0.9f, [] (const SynthVoice& v) { return std::vector<float> { v.velocityLevel }; } },
    { "VCF Cutoff", 0.3f, 0.7f, [] (const SynthVoice& v) { return std::vector<float> { v.getSettings().vcf.cutoffHz }; } },
    { "Talv-Gain", 0.25f, 0.75f, [] (const SynthVoice& v) { return std::vector<float> { v.getSettings().mix.talvoraGain }; } },
};
constexpr int numRows = (int) std::size (probeRows);

int slotNamed (MEngine& engine, const char* name)
{
    for (int slot = 0; slot < MEngine::numSlots; ++slot)
        if (engine.getParameterName (slot) == name)
            return slot;
    return -1;
}
}

// Writers alternate each parameter between two values, from a host thread and
// from the message thread; after every block each sounding voice's copy of
// each parameter must be one whole write: every field one of the two values,
// and the fields of one parameter from the same write.
TEST (SettingsHandOver, VoicesCopyOnlyWholeWrites)
{
    FullAutomationScope fullAutomation (true);
    MEngine engine (nullptr);
    engine.prepare (44100.0, 64);
    auto& voices = engine.getVoiceManager();
    voices.setMaxVoices (16);
    engine.setNumVoices (16);

    std::array<int, numRows> slots {};
    std::array<float, numRows> editorA {}, editorB {};
    for (int r = 0; r < numRows; ++r)
    {
        slots[(size_t) r] = slotNamed (engine, probeRows[r].name);
        ASSERT_GE (slots[(size_t) r], 0) << probeRows[r].name;
        const auto& s = engine.getSlot (slots[(size_t) r]);
        // What the host path writes for the two host values, so both writers write the same two.
        editorA[(size_t) r] = (float) denormaliseValue (s.minimum, s.maximum, s.curve, probeRows[r].a);
        editorB[(size_t) r] = (float) denormaliseValue (s.minimum, s.maximum, s.curve, probeRows[r].b);
    }

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    auto copiedAfterWriting = [&] (bool second)
    {
        for (int r = 0; r < numRows; ++r)
            engine.setParameter (slots[(size_t) r], second ? probeRows[r].b : probeRows[r].a);
        engine.process (buffer, midi);
        std::vector<std::vector<float>> copied;
        for (const auto& row : probeRows)
            copied.push_back (row.copied (*voices.getVoice (0)));
        return copied;
    };

    for (int r = 0; r < numRows; ++r)
        engine.setParameter (slots[(size_t) r], probeRows[r].a);
    for (int v = 0; v < 16; ++v)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + v * 2, (juce::uint8) 100), 0);
    engine.process (buffer, midi);
    ASSERT_EQ (voices.getNumSoundingVoices(), 16);

    const auto copiedA = copiedAfterWriting (false);
    const auto copiedB = copiedAfterWriting (true);
    for (int r = 0; r < numRows; ++r)
        for (size_t f = 0; f < copiedA[(size_t) r].size(); ++f)
            ASSERT_NE (copiedA[(size_t) r][f], copiedB[(size_t) r][f]) << probeRows[r].name << " field " << f;

    const long targetWrites = 1000000L / scale;
    std::atomic<bool> done { false };
    std::atomic<long> hostWrites { 0 }, editorWrites { 0 };
    long blocks = 0, torn = 0, mixed = 0;
    std::array<long, numRows> seenA {}, seenB {};

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 64);
        juce::MidiBuffer none;
        while (! done.load())
        {
            engine.process (block, none);
            ++blocks;
            for (int v = 0; v < 16; ++v)
            {
                const auto& voice = *voices.getVoice (v);
                for (int r = 0; r < numRows; ++r)
                {
                    const auto copied = probeRows[r].copied (voice);
                    const auto& a = copiedA[(size_t) r];
                    const auto& b = copiedB[(size_t) r];
                    if (copied == a)
                        ++seenA[(size_t) r];
                    else if (copied == b)
                        ++seenB[(size_t) r];
                    else
                    {
                        bool everyFieldWritten = true;
                        for (size_t f = 0; f < copied.size(); ++f)
                            everyFieldWritten = everyFieldWritten && (copied[f] == a[f] || copied[f] == b[f]);
                        ++(everyFieldWritten ? mixed : torn);
                    }
                }
            }
            if (hostWrites.load() >= targetWrites && editorWrites.load() >= targetWrites && blocks >= 1000 / scale)
                done.store (true);
        }
    });

    std::thread host ([&]
    {
        for (long n = 0; ! done.load(); ++n)
            for (int r = 0; r < numRows; ++r)
            {
                engine.setParameter (slots[(size_t) r], (n + r) % 2 == 0 ? probeRows[r].a : probeRows[r].b);
                hostWrites.fetch_add (1);
            }
    });

    for (long n = 0; ! done.load(); ++n)
        for (int r = 0; r < numRows; ++r)
        {
            engine.setValue (engine.getSlot (slots[(size_t) r]).parameterId,
                             n % 2 == 0 ? editorB[(size_t) r] : editorA[(size_t) r], 0);
            editorWrites.fetch_add (1);
        }

    audio.join();
    host.join();

    EXPECT_EQ (torn, 0) << "fields holding a value nobody wrote, in " << blocks << " blocks";
    EXPECT_EQ (mixed, 0) << "parameters copied half written, in " << blocks << " blocks";
    EXPECT_EQ (voices.getNumSoundingVoices(), 16);
    for (int r = 0; r < numRows; ++r)
    {
        EXPECT_GT (seenA[(size_t) r], 0) << probeRows[r].name;
        EXPECT_GT (seenB[(size_t) r], 0) << probeRows[r].name;
    }
}
