// The writers of the sound meet at one gate: host values that wait behind
// another writer are applied as if the gate had been free, the audio
// thread's share of that work is bounded, a waiting editor write gets its
// turn, and a state load keeps what it does not read. Every step is ordered
// by flags and a writer held inside the gate, never by time.

#include "engine/GlissaroAudioProcessor.h"
#include "engine/MEngine.h"
#include "engine/PendingHostValues.h"
#include "engine/WriterGate.h"
#include "engine/parameters/ParameterId.h"
#include "engine/parameters/UnitCurve.h"
#include "engine/voices/SynthVoice.h"
#include "engine/voices/VoiceManager.h"
#include "support/FullAutomationScope.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace talvora;

namespace
{
namespace P = ParameterId;

/** A writer that holds the sound (inside changeSound) on its own thread
    until released. beforeHolding runs first on that thread. */
class HeldGate
{
public:
    template <typename BeforeHolding>
    HeldGate (MEngine& engine, BeforeHolding&& beforeHolding)
        : thread ([this, &engine, before = std::forward<BeforeHolding> (beforeHolding)]
          {
              before();
              engine.changeSound ([this] (SoundSettings&)
              {
                  inside.store (true);
                  while (! released.load())
                      std::this_thread::yield();
              });
          })
    {
        while (! inside.load())
            std::this_thread::yield();
    }

    explicit HeldGate (MEngine& engine) : HeldGate (engine, [] {}) {}

    ~HeldGate() { release(); }

    void release()
    {
        released.store (true);
        if (thread.joinable())
            thread.join();
    }

private:
    std::atomic<bool> inside { false }, released { false };
    std::thread thread;
};

float hostValueOf (MEngine& engine, int id, int value)
{
    return engine.getParameterValueForText (engine.getSlotIndex (id), juce::String (value));
}

void renderOneBlock (MEngine& engine)
{
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    engine.process (buffer, midi);
}

constexpr int saw = 3, dirac = 11, off = 12;

const SynthVoice& soundingVoice (MEngine& engine)
{
    auto& voices = engine.getVoiceManager();
    for (int v = 1; v < voices.getNumAllocatedVoices(); ++v)
        if (voices.getVoice (v)->isSounding())
            return *voices.getVoice (v);
    return *voices.getVoice (0);
}

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int scale = 8;   // the sanitizers run every step many times slower
#else
constexpr int scale = 1;
#endif

/** Writes of a few slots from many threads, one write of a slot at a time,
    each a larger value than the one before: the order of a slot's values
    in time is the order of their size. */
template <size_t numSlots>
class OrderedWrites
{
public:
    static constexpr int maxWrites = 45000;

    /** Writes the slot's next value through write (slot, value); false when
        another thread writes that slot now or it had all its writes. */
    template <typename Write>
    bool tryWrite (int slot, Write&& write)
    {
        auto& busy = writing[(size_t) slot];
        if (busy.exchange (true))
            return false;
        const int n = counts[(size_t) slot].load() + 1;
        const bool written = n <= maxWrites;
        if (written)
        {
            write (slot, valueOf (n));
            last[(size_t) slot].store (valueOf (n));
            counts[(size_t) slot].store (n);
        }
        busy.store (false);
        return written;
    }

    float lastValue (int slot) const { return last[(size_t) slot].load(); }
    int writes (int slot) const { return counts[(size_t) slot].load(); }

private:
    static float valueOf (int n) noexcept { return 0.05f + 0.00002f * (float) n; }

    std::array<std::atomic<bool>, numSlots> writing {};
    std::array<std::atomic<int>, numSlots> counts {};
    std::array<std::atomic<float>, numSlots> last {};
};

/** The automatable slots whose value read back is not the normalised value
    of the sound as published. */
std::vector<int> slotsReadBackWrong (MEngine& engine)
{
    std::vector<int> wrong;
    const int stage = (int) engine.getValue (P::env2Stage, 0);
    for (int slot = 0; slot < MEngine::numSlots; ++slot)
    {
        if (! engine.isParameterAutomatable (slot))
            continue;
        const auto& s = engine.getSlot (slot);
        const int subIndex = s.parameterId >= P::env2StageOn && s.parameterId <= P::env2Center ? stage : 0;
        const auto published = engine.getValue (s.parameterId, subIndex);
        if (engine.getParameter (slot) != (float) normaliseValue (s.minimum, s.maximum, s.curve, published))
            wrong.push_back (slot);
    }
    return wrong;
}
/** The host slots of the ids. */
template <size_t numIds>
std::array<int, numIds> slotsOf (MEngine& engine, const int (&ids)[numIds])
{
    std::array<int, numIds> slots {};
    for (size_t i = 0; i < numIds; ++i)
        slots[i] = engine.getSlotIndex (ids[i]);
    return slots;
}

/** Host threads and the audio thread write the slots of slotOf through
    setParameter (the audio thread audioWritesPerBlock before each block),
    this thread through messageWrite (w, value), one write of a slot at a
    time, until every slot had target writes; this thread runs the timer's
    work every 64 writes and once at the end. An observer meanwhile counts
    how often applied (w) went back; the count is returned. */
template <size_t numWritten, typename MessageWrite, typename Applied>
long writeFromEveryThread (MEngine& engine, const std::array<int, numWritten>& slotOf, OrderedWrites<numWritten>& writes,
                           int hostThreads, int audioWritesPerBlock, int target, MessageWrite&& messageWrite, Applied&& applied)
{
    auto hostWrite = [&] (int w, float value) { engine.setParameter (slotOf[(size_t) w], value); };
    std::atomic<bool> stop { false };
    std::atomic<long> backwards { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < hostThreads; ++t)
        threads.emplace_back ([&, t]
        {
            for (int i = t; ! stop.load(); ++i)
                writes.tryWrite (i % (int) numWritten, hostWrite);
        });
    threads.emplace_back ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        for (int i = 0; ! stop.load(); ++i)
        {
            for (int w = 0; w < audioWritesPerBlock; ++w)
                writes.tryWrite ((i + w) % (int) numWritten, hostWrite);
            engine.process (buffer, midi);
        }
    });
    threads.emplace_back ([&]
    {
        std::array<float, numWritten> seen {};
        while (! stop.load())
            for (size_t w = 0; w < numWritten; ++w)
            {
                const float value = applied ((int) w);
                if (value < seen[w])
                    backwards.fetch_add (1);
                seen[w] = value;
            }
    });

    for (int i = 0;; ++i)
    {
        writes.tryWrite (i % (int) numWritten, messageWrite);
        if (i % 64 == 0)
            engine.timerTick();
        bool enough = true;
        for (int w = 0; w < (int) numWritten; ++w)
            enough = enough && writes.writes (w) >= target;
        if (enough)
            break;
    }
    stop.store (true);
    for (auto& t : threads)
        t.join();
    engine.timerTick();
    return backwards.load();
}
}

TEST (SoundWriters, WhatTheHostReadsBackFollowsEveryChangeOfTheSound)
{
    // A change of one value may move others (the VCO mix with an oscillator's
    // level, a synced LFO's rate with the tempo, the stage slots with the
    // stage selected); a sound changed or loaded whole moves any of them.
    struct Case
    {
        const char* name;
        std::function<void (MEngine&, const std::function<void (const juce::String&)>&)> change;
    };
    const Case cases[] = {
        { "every value the editor writes", [] (MEngine& engine, const auto& check)
          {
              for (int id = P::first; id <= P::last; ++id)
                  if (id != P::talvActive && id != P::renderRequest)
                      for (const int subIndex : { 0, 1, 3 })
                          for (const float value : { -30.0f, 1.0f, 3.0f, 11.0f, 60.0f })
                          {
                              engine.setValue (id, value, subIndex);
                              check ("id " + juce::String (id) + " sub-index " + juce::String (subIndex)
                                     + " value " + juce::String (value));
                          }
          } },
        { "every slot the host writes", [] (MEngine& engine, const auto& check)
          {
              for (const float value : { 0.9f, 0.1f })
                  for (int slot = 0; slot < MEngine::numSlots; ++slot)
                  {
                      engine.setParameter (slot, value);
                      check ("slot " + juce::String (slot) + " value " + juce::String (value));
                  }
          } },
        { "the host tempo with the LFO synced", [] (MEngine& engine, const auto& check)
          {
              engine.setValue (P::lfoSync, 1.0f, 0);
              for (const double tempo : { 90.0, 151.0 })
              {
                  engine.checkHostTempo (tempo);
                  check ("tempo " + juce::String (tempo));
              }
          } },
        { "a sound changed whole", [] (MEngine& engine, const auto& check)
          {
              engine.changeSound ([] (SoundSettings& sound)
              {
                  sound.vcf.cutoffHz = 440.0f;
                  sound.env1[0].attackMs = 250.0f;
                  sound.oscillators[1].gain = 0.25f;
                  sound.lfo[0].rateHz = 7.0f;
                  sound.talvora.timeMs = 300.0f;
                  sound.mix.talvoraGain = 1.5f;
                  sound.masterGain = 0.5f;
              });
              check ("");
          } },
        { "a state of another sound", [] (MEngine& engine, const auto& check)
          {
              MEngine source (nullptr);
              for (int slot = 0; slot < MEngine::numSlots; ++slot)
                  source.setParameter (slot, 0.3f + 0.005f * (float) slot);
              source.setValue (P::env2Stage, 2.0f, 0);
              juce::MemoryBlock state;
              source.saveStateToMemory (state);
              engine.loadStateFromMemory (state.getData(), (int) state.getSize());
              check ("");
          } },
    };

    for (const auto& c : cases)
    {
        MEngine engine (nullptr);
        ASSERT_TRUE (slotsReadBackWrong (engine).empty()) << c.name;
        c.change (engine, [&] (const juce::String& step)
        {
            const auto wrong = slotsReadBackWrong (engine);
            EXPECT_TRUE (wrong.empty()) << c.name << ", " << step << ": slot " << (wrong.empty() ? -1 : wrong.front())
                                        << " and " << (int) wrong.size() - 1 << " more";
        });
    }
}

TEST (SoundWriters, WaitingHostValuesAreAppliedInTheOrderTheyCame)
{
    // "VCO-1 Wave" on Dirac switches oscillator 2 off, so the order of two
    // writes decides what sounds.
    struct Case
    {
        std::vector<std::pair<int, int>> writes;   // (ParameterId, wave)
        int vco1, vco2;
    };
    const Case cases[] = {
        { { { P::vco2Wave, saw }, { P::vco1Wave, dirac } }, dirac, off },
        { { { P::vco1Wave, dirac }, { P::vco2Wave, saw } }, dirac, saw },
        { { { P::vco1Wave, dirac }, { P::vco1Wave, saw } }, saw, off },
    };

    for (const auto& c : cases)
    {
        for (const bool held : { false, true })
        {
            MEngine engine (nullptr);
            {
                HeldGate gate (engine);
                if (! held)
                    gate.release();
                for (const auto& [id, wave] : c.writes)
                    engine.setParameter (engine.getSlotIndex (id), hostValueOf (engine, id, wave));
            }
            EXPECT_EQ (engine.getValue (P::vco1Wave, 0), (float) c.vco1) << "gate held: " << held;
            EXPECT_EQ (engine.getValue (P::vco2Wave, 0), (float) c.vco2) << "gate held: " << held;
        }
    }
}

TEST (SoundWriters, TheAudioThreadAppliesItsOwnValuesAndABoundedShareAndTheTimerTheRest)
{
    MEngine engine (nullptr);
    const int cutoff = engine.getSlotIndex (P::vcfCutoff);
    const int resonance = engine.getSlotIndex (P::vcfResonance);
    constexpr int posted = 500;
    auto cutoffValue = [] (int i) { return 0.2f + 0.001f * (float) i; };

    // The audio thread holds the sound (as a writer of its own would) while
    // another thread posts many values; it leaves them where they are.
    std::thread audio;
    {
        HeldGate gate (engine, [&engine] { renderOneBlock (engine); });
        for (int i = 0; i < posted; ++i)
            engine.setParameter (cutoff, cutoffValue (i));
        gate.release();
        EXPECT_NE (engine.getCachedHostValue (cutoff), cutoffValue (posted - 1))
            << "the audio thread applied what was posted while it was inside";

        // Its next block takes the gate once: its own value, then only the
        // first few of the others that wait, in the order they came.
        audio = std::thread ([&]
        {
            renderOneBlock (engine);
            engine.setParameter (resonance, 0.75f);
            renderOneBlock (engine);
        });
        audio.join();
        const float applied = engine.getCachedHostValue (cutoff);
        EXPECT_GT (applied, cutoffValue (0) - 0.0001f);
        EXPECT_LT (applied, cutoffValue (posted - 1) - 0.0001f);
        EXPECT_EQ (engine.getCachedHostValue (resonance), 0.75f) << "the audio thread's own value waited";
    }

    // The message thread's timer applies what is left.
    engine.timerTick();
    EXPECT_EQ (engine.getCachedHostValue (cutoff), cutoffValue (posted - 1));
    EXPECT_EQ (engine.getCachedHostValue (resonance), 0.75f);
}

TEST (SoundWriters, AValueTheAudioThreadWritesBeforeABlockIsInThatBlock)
{
    // Whether the gate is free or another writer holds it all along, the
    // sounding voice plays the cutoff written just before each block.
    for (const bool held : { false, true })
    {
        MEngine engine (nullptr);
        engine.prepare (44100.0, 64);
        const int cutoff = engine.getSlotIndex (P::vcfCutoff);
        const auto& s = engine.getSlot (cutoff);
        int missed = 0;
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            engine.process (buffer, midi);
            std::unique_ptr<HeldGate> gate;
            if (held)
                gate = std::make_unique<HeldGate> (engine);
            for (int block = 0; block < 20; ++block)
            {
                const float value = 0.3f + 0.01f * (float) block;
                engine.setParameter (cutoff, value);
                engine.process (buffer, midi);
                const auto expected = (float) denormaliseValue (s.minimum, s.maximum, s.curve, value);
                if (soundingVoice (engine).getSettings().vcf.cutoffHz != expected)
                    ++missed;
            }
        });
        audio.join();
        EXPECT_EQ (missed, 0) << "gate held: " << held;
        engine.timerTick();
        EXPECT_NEAR (engine.getParameter (cutoff), 0.49f, 0.0001f) << "gate held: " << held;
    }
}

namespace
{
/** Half a second offline (as a host exports) at 48 kHz in 256-sample
    blocks, the clouds alone: the host moves VCO-1 Coarse Tune (a slot that
    re-renders the clouds) on the audio thread before block 8, unless move is
    false, and a key starts in block 9. With the gate held, another writer
    (the timer, say) is inside it at the write and leaves once the audio
    thread waits for it, or else once the key's block is done. */
std::vector<float> renderCloudMoveOffline (bool gateHeld, bool move = true)
{
    FullAutomationScope fullAutomation (true);   // slots that re-render are host slots with it
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    engine.setValue (P::talvRender, 60.0f, 0);
    engine.setValue (P::talvSize, 10.0f, 0);
    engine.setValue (P::talvActive, 1.0f, 0);
    engine.setValue (P::dryWetMix, 100.0f, 0);
    processor.setNonRealtime (true);
    processor.prepareToPlay (48000.0, 256);
    auto* coarse = processor.getParameters()[engine.getSlotIndex (P::vco1Coarse)];

    std::atomic<bool> gateTaken { ! gateHeld }, keyBlockDone { false };
    std::vector<float> out;
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; block < 96; ++block)
        {
            midi.clear();
            if (block == 8)
            {
                while (! gateTaken.load())
                    std::this_thread::yield();
                if (move)
                    coarse->setValue (1.0f);
            }
            if (block == 9)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            processor.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + 256);
            if (block == 9)
                keyBlockDone.store (true);
        }
    });
    if (gateHeld)
    {
        HeldGate gate (engine);
        gateTaken.store (true);
        while (! engine.isSoundWriterWaiting() && ! keyBlockDone.load())
            std::this_thread::yield();
    }
    audio.join();
    return out;
}

}

TEST (SoundWriters, AnOfflineBlockTakesAHostValueWrittenBeforeItWhileAnotherWriterHoldsTheGate)
{
    // The move re-renders the clouds before the key starts, so the key plays
    // the moved cloud in both renders, whenever the other writer leaves.
    const auto free = renderCloudMoveOffline (false);
    ASSERT_GT (test::peak (free.data(), (int) free.size()), 0.0);
    ASSERT_GT (test::compareSamples (free, renderCloudMoveOffline (false, false)).count, 0u) << "the move changes nothing heard";
    EXPECT_EQ (test::compareSamples (free, renderCloudMoveOffline (true)).count, 0u);
}

TEST (SoundWriters, AWriterThatWaitsGetsTheNextTurn)
{
    WriterGate gate;
    ASSERT_TRUE (gate.tryEnter());

    std::atomic<bool> waiterInside { false }, waiterMayLeave { false };
    std::thread waiter ([&]
    {
        gate.enter();
        waiterInside.store (true);
        while (! waiterMayLeave.load())
            std::this_thread::yield();
        gate.exit();
    });
    while (! gate.hasWaitingWriter())
        std::this_thread::yield();

    // Writers that never wait leave the gate to it, however often they try.
    int takenBeforeIt = 0;
    gate.exit();
    for (int i = 0; i < 1000 && ! waiterInside.load(); ++i)
    {
        if (gate.tryEnter())
        {
            ++takenBeforeIt;
            gate.exit();
        }
    }
    while (! waiterInside.load())
        std::this_thread::yield();
    EXPECT_FALSE (gate.tryEnter()) << "taken while the waiter is inside";
    waiterMayLeave.store (true);
    waiter.join();

    EXPECT_EQ (takenBeforeIt, 0);
    EXPECT_TRUE (gate.tryEnter());
    gate.exit();
}

TEST (SoundWriters, AWaiterWhoseThreadIsNotRunningKeepsItsTurn)
{
    // The waiter shares one processor with a thread that never sleeps, so
    // it is off the processor for long stretches while it waits; writers
    // that never wait must not take the gate from it meanwhile, however
    // often they try.
    const auto processor = (int) (std::thread::hardware_concurrency() - 1);
    auto pinHere = [processor]
    {
        cpu_set_t set;
        CPU_ZERO (&set);
        CPU_SET ((size_t) processor, &set);
        pthread_setaffinity_np (pthread_self(), sizeof (set), &set);
    };

    WriterGate gate;
    ASSERT_TRUE (gate.tryEnter());
    std::atomic<bool> stop { false }, waiterWasInside { false };
    std::thread busy ([&] { pinHere(); while (! stop.load()) {} });
    std::thread waiter ([&]
    {
        pinHere();
        gate.enter();
        waiterWasInside.store (true);
        gate.exit();
    });
    while (! gate.hasWaitingWriter())
        std::this_thread::yield();
    // Past its spin, the waiter hands the processor to the busy thread between tries.
    std::this_thread::sleep_for (std::chrono::milliseconds (5));

    gate.exit();
    int takenBeforeIt = 0;
    while (! waiterWasInside.load())
        if (gate.tryEnter())
        {
            takenBeforeIt += waiterWasInside.load() ? 0 : 1;
            gate.exit();
        }
    waiter.join();
    stop.store (true);
    busy.join();
    EXPECT_EQ (takenBeforeIt, 0);
}

TEST (SoundWriters, AHostWriteThatWaitsForAStateLoadFollowsIt)
{
    // Whether or not the state's "Engine" section (mix, filter, drive) can be
    // read, a host write that waited for the load is applied after it, and
    // the host-value cache the load restores agrees with the sound.
    MEngine source (nullptr);
    juce::MemoryBlock whole;
    source.saveStateToMemory (whole);
    auto mangled = whole;
    auto* bytes = static_cast<char*> (mangled.getData());
    bool found = false;
    for (size_t i = 0; i + 6 <= mangled.getSize() && ! found; ++i)
    {
        if (std::memcmp (bytes + i, "Engine", 6) == 0)
        {
            bytes[i + 5] = 'X';
            found = true;
        }
    }
    ASSERT_TRUE (found);

    for (const auto* state : { &whole, &mangled })
    {
        MEngine engine (nullptr);
        const int cutoff = engine.getSlotIndex (P::vcfCutoff);
        const float written = 0.3f;
        {
            // The load starts while another writer holds the sound; the host
            // writes while the load waits for it.
            HeldGate gate (engine);
            std::thread load ([&] { engine.loadStateFromMemory (state->getData(), (int) state->getSize()); });
            while (! engine.isSoundWriterWaiting())
                std::this_thread::yield();
            engine.setParameter (cutoff, written);
            gate.release();
            load.join();
        }
        const bool isWhole = state == &whole;
        EXPECT_NEAR (engine.getParameter (cutoff), written, 0.0001f) << "whole state: " << isWhole;
        EXPECT_NEAR (engine.getCachedHostValue (cutoff), written, 0.0001f) << "whole state: " << isWhole;
    }
}

TEST (PendingHostValues, TakesInOrderAtMostWhatIsAskedAndKeepsOverflowedValues)
{
    PendingHostValues pending;
    std::vector<std::pair<int, float>> taken;
    auto take = [&taken] (int slot, float value) { taken.emplace_back (slot, value); };
    auto noEdit = [] (const PendingHostValues::Edit&) { FAIL() << "an editor write that was never posted"; };

    pending.post (5, 0.5f);
    pending.post (2, 0.2f);
    pending.post (5, 0.6f);
    pending.take (2, take, noEdit);
    EXPECT_EQ (taken, (std::vector<std::pair<int, float>> { { 5, 0.5f }, { 2, 0.2f } }));
    EXPECT_TRUE (pending.any());
    taken.clear();
    pending.take (PendingHostValues::capacity, take, noEdit);
    EXPECT_EQ (taken, (std::vector<std::pair<int, float>> { { 5, 0.6f } }));
    EXPECT_FALSE (pending.any());

    // Past the queue's room each further slot keeps its latest value, which
    // follows the queued ones.
    taken.clear();
    for (std::uint32_t i = 0; i < PendingHostValues::capacity; ++i)
        pending.post (1, (float) i);
    pending.post (9, 1.0f);
    pending.post (9, 2.0f);
    pending.post (3, 3.0f);
    pending.take (0xffffffffu, take, noEdit);
    ASSERT_EQ (taken.size(), (size_t) PendingHostValues::capacity + 2);
    EXPECT_EQ (taken[PendingHostValues::capacity - 1], std::make_pair (1, (float) PendingHostValues::capacity - 1));
    EXPECT_EQ (taken[PendingHostValues::capacity], std::make_pair (3, 3.0f));
    EXPECT_EQ (taken[PendingHostValues::capacity + 1], std::make_pair (9, 2.0f));
    EXPECT_FALSE (pending.any());
}

TEST (PendingHostValues, StampsFromTheAudioThreadsRunKeepTheOrderOfEveryPost)
{
    // 'a' stamps as the audio thread does, from its run; 'o' as any other
    // thread. Each stamp must be newer than every one taken before it, of
    // either kind, and an older one must never pass after a newer.
    const std::string longRuns = std::string (70, 'a') + "o" + std::string (70, 'a');
    for (const std::string& sequence : { std::string ("aaaa"), std::string ("aoa"), std::string ("oaoa"), std::string ("aooaa"), longRuns })
    {
        PendingHostValues pending;
        constexpr int slot = 7;
        std::uint32_t previous = 0;
        for (const char kind : sequence)
        {
            const auto stamp = kind == 'a' ? pending.stampLatestFromRun (slot) : pending.stampLatest (slot);
            EXPECT_TRUE (pending.markApplied (slot, stamp)) << sequence;
            if (previous != 0)
                EXPECT_FALSE (pending.isNewest (slot, previous)) << sequence;
            previous = stamp;
            // Another slot's stamps leave this slot's run alone.
            pending.stampLatest (slot + 1);
        }
    }
}

TEST (PendingHostValues, HostValuesThatFillTheQueueLeaveRoomForEditorWritesWhichKeepTheirPlace)
{
    // Host values fill their share of the queue and go beside it; editor
    // writes still queue, up to their own room, and are taken after the host
    // values queued before them, ahead of those beside the queue.
    PendingHostValues pending;
    std::vector<std::pair<int, float>> taken;
    auto take = [&taken] (int slot, float value) { taken.emplace_back (slot, value); };
    auto takeEdit = [&taken] (const PendingHostValues::Edit& edit) { taken.emplace_back (1000 + edit.id, edit.value); };

    for (std::uint32_t i = 0; i < PendingHostValues::capacity; ++i)
        pending.post (1, (float) i);
    pending.post (9, 9.0f);
    for (std::uint32_t i = 0; i < PendingHostValues::editRoom; ++i)
        EXPECT_TRUE (pending.postEdit (28, 0, (float) i, 0)) << "editor write " << i;
    EXPECT_FALSE (pending.postEdit (28, 0, -1.0f, 0)) << "past its room";
    EXPECT_TRUE (pending.editsWait());

    pending.take (0xffffffffu, take, takeEdit);
    ASSERT_EQ (taken.size(), (size_t) (PendingHostValues::capacity + PendingHostValues::editRoom + 1));
    EXPECT_EQ (taken[PendingHostValues::capacity - 1], std::make_pair (1, (float) PendingHostValues::capacity - 1));
    EXPECT_EQ (taken[PendingHostValues::capacity], std::make_pair (1028, 0.0f));
    EXPECT_EQ (taken.back(), std::make_pair (9, 9.0f));
    EXPECT_FALSE (pending.editsWait());
    EXPECT_FALSE (pending.any());
}

TEST (SoundWriters, EverySlotEndsOnItsLastValueWhoeverWroteIt)
{
    // Host threads, the message thread and the audio thread write the same
    // slots, one write of a slot at a time; an observer checks that no
    // slot's applied value goes back; once the writers stop, the next timer
    // tick leaves every slot on its last value. A few rounds, each with an
    // engine of its own.
    const int idsWritten[] = { P::vcfCutoff, P::vcfResonance, P::vcfModLfo, P::dryWetMix, P::env1Attack, P::mainVolume };
    constexpr int numWritten = (int) std::size (idsWritten);
    using Writes = OrderedWrites<(size_t) numWritten>;
    constexpr int hostThreads = 4;

    for (int round = 0; round < 4; ++round)
    {
        MEngine engine (nullptr);
        engine.prepare (44100.0, 64);
        const auto slotOf = slotsOf (engine, idsWritten);
        auto hostWrite = [&] (int w, float value) { engine.setParameter (slotOf[(size_t) w], value); };

        // This thread is the message thread: it writes as a host does.
        Writes writes;
        const auto backwards = writeFromEveryThread (engine, slotOf, writes, hostThreads, 4, Writes::maxWrites / scale, hostWrite,
                                                     [&] (int w) { return engine.getCachedHostValue (slotOf[(size_t) w]); });

        EXPECT_EQ (backwards, 0) << "round " << round;
        for (int w = 0; w < numWritten; ++w)
            EXPECT_EQ (engine.getCachedHostValue (slotOf[(size_t) w]), writes.lastValue (w))
                << "slot " << slotOf[(size_t) w] << ", round " << round;
    }
}

namespace
{
/** A call (an editor write, a save) made on a thread of its own while a
    writer the test holds is inside the gate. Once constructed, the call
    either returned or waits for the gate. */
class CallBehindHeldGate
{
public:
    template <typename Call>
    CallBehindHeldGate (MEngine& engine, Call&& call)
        : thread ([this, c = std::forward<Call> (call)] { c(); returned.store (true); })
    {
        while (! returned.load() && ! engine.isSoundWriterWaiting())
            std::this_thread::yield();
    }

    ~CallBehindHeldGate() { join(); }

    bool hasReturned() const { return returned.load(); }
    void join()
    {
        if (thread.joinable())
            thread.join();
    }

private:
    std::atomic<bool> returned { false };
    std::thread thread;
};

/** The whole state: what two engines given the same writes must agree on. */
juce::MemoryBlock stateOf (MEngine& engine)
{
    juce::MemoryBlock state;
    engine.saveStateToMemory (state);
    return state;
}

/** Listens to one host parameter and keeps the last value it was told of. */
struct LastValueSent : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float value) override { last = value; }
    void parameterGestureChanged (int, bool) override {}
    float last = -1.0f;
};
}

TEST (SoundWriters, AnEditorWriteWhileAnotherWriterIsInsideReturnsAtOnceAndLandsWhenItLeaves)
{
    // Whatever the value, the writer inside the gate applies it as it leaves,
    // as the write would have been with the gate free; until then the editor
    // reads it back and the host is told of it.
    struct Case
    {
        int id, subIndex;
        float value;
    };
    const Case cases[] = {
        { P::vcfCutoff, 0, 2500.0f },
        { P::lfoWave, 0, 2.7f },          // read back as the setter rounds it
        { P::env2Time, 3, 120.0f },       // a stage that is not the one selected
        { P::oscLevel, 1, -6.0f },        // the second oscillator
        { P::vco1Wave, 0, (float) dirac },   // moves the other oscillator too
        { P::talvFreeze, 0, 1.0f },
    };

    for (const auto& c : cases)
    {
        MEngine reference (nullptr);
        reference.setValue (c.id, c.value, c.subIndex);

        GlissaroAudioProcessor processor;
        auto& engine = processor.getEngine();
        const int slot = engine.getSlotIndex (c.id);
        auto* parameter = slot >= 0 ? processor.getParameters()[slot] : nullptr;
        LastValueSent sent;
        if (parameter != nullptr)
            parameter->addListener (&sent);
        {
            HeldGate gate (engine);
            CallBehindHeldGate write (engine, [&] { engine.setValueNotifyingHost (c.id, c.value, c.subIndex); });
            EXPECT_TRUE (write.hasReturned()) << "id " << c.id << ": the write waits for the writer inside";
            if (write.hasReturned())
            {
                EXPECT_EQ (engine.getValue (c.id, c.subIndex), reference.getValue (c.id, c.subIndex)) << "id " << c.id;
                if (parameter != nullptr && engine.isParameterAutomatable (slot) && c.subIndex == 0)
                {
                    EXPECT_EQ (sent.last, reference.getParameter (slot)) << "id " << c.id;
                }
            }
            gate.release();
            write.join();
        }
        if (parameter != nullptr)
            parameter->removeListener (&sent);
        EXPECT_EQ (stateOf (engine), stateOf (reference)) << "id " << c.id;
        if (slot >= 0)
        {
            EXPECT_EQ (engine.getParameter (slot), reference.getParameter (slot)) << "id " << c.id;
        }
    }
}

TEST (SoundWriters, AnEditorWriteMadeBeforeAStateLoadOrAWholeSoundChangeDoesNotLandAfterIt)
{
    // The editor's write waits in the queue when the other change comes; the
    // change starts once the writer inside leaves, before anyone else took
    // the write.
    MEngine source (nullptr);
    source.setValue (P::vcfCutoff, 700.0f, 0);
    juce::MemoryBlock state;
    source.saveStateToMemory (state);

    const std::pair<const char*, std::function<void (MEngine&)>> changes[] = {
        { "state load", [&state] (MEngine& engine) { engine.loadStateFromMemory (state.getData(), (int) state.getSize()); } },
        { "whole-sound change", [] (MEngine& engine) { engine.changeSound ([] (SoundSettings& sound) { sound.vcf.cutoffHz = 700.0f; }); } },
    };

    for (const auto& [name, change] : changes)
    {
        MEngine engine (nullptr);
        {
            HeldGate gate (engine);
            bool returned = false;
            {
                CallBehindHeldGate write (engine, [&] { engine.setValue (P::vcfCutoff, 5000.0f, 0); });
                returned = write.hasReturned();
                EXPECT_TRUE (returned) << name << ": the write waits for the writer inside";
                if (! returned)
                    gate.release();
            }
            std::thread other ([&] { change (engine); });
            while (returned && ! engine.isSoundWriterWaiting())
                std::this_thread::yield();
            gate.release();
            other.join();
        }
        engine.timerTick();
        EXPECT_EQ (engine.getValue (P::vcfCutoff, 0), 700.0f) << name;
        EXPECT_EQ (engine.getSound().vcf.cutoffHz, 700.0f) << name;
    }
}

TEST (SoundWriters, ASaveAfterAnEditorWriteThatWaitsHoldsIt)
{
    MEngine engine (nullptr);
    juce::MemoryBlock saved;
    {
        HeldGate gate (engine);
        CallBehindHeldGate write (engine, [&] { engine.setValue (P::vcfCutoff, 5000.0f, 0); });
        EXPECT_TRUE (write.hasReturned());
        CallBehindHeldGate save (engine, [&] { engine.saveStateToMemory (saved); });
        gate.release();
    }
    MEngine loaded (nullptr);
    loaded.loadStateFromMemory (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (loaded.getValue (P::vcfCutoff, 0), 5000.0f);
}

TEST (SoundWriters, EditorAndHostWritesOfASlotLandInTheOrderTheyWereMade)
{
    // The message thread writes through the editor's path, host threads and
    // the audio thread through the host's, the same slots, one write of a
    // slot at a time, each a larger value: no slot's published value goes
    // back, and once the writers stop every slot holds its last value. The
    // host threads keep the gate busy and the queue deep, so editor writes
    // queue among host values and the audio thread's own.
    const int idsWritten[] = { P::vcfCutoff, P::vcfResonance, P::vcfModLfo, P::env1Attack, P::lfoLate, P::drive };
    constexpr int numWritten = (int) std::size (idsWritten);
    using Writes = OrderedWrites<(size_t) numWritten>;
    constexpr int hostThreads = 3;

    for (int round = 0; round < 4; ++round)
    {
        MEngine engine (nullptr);
        engine.prepare (44100.0, 64);
        const auto slotOf = slotsOf (engine, idsWritten);
        auto engineValueOf = [&] (int w, float value)
        {
            const auto& s = engine.getSlot (slotOf[(size_t) w]);
            return (float) denormaliseValue (s.minimum, s.maximum, s.curve, value);
        };

        // This thread is the editor's: it reads back each value it writes.
        Writes writes;
        int notReadBack = 0;
        const auto backwards = writeFromEveryThread (engine, slotOf, writes, hostThreads, 2, Writes::maxWrites / 3 / scale,
                                                     [&] (int w, float value)
        {
            engine.setValue (idsWritten[w], engineValueOf (w, value), 0);
            if (engine.getValue (idsWritten[w], 0) != engineValueOf (w, value))
                ++notReadBack;
        }, [&] (int w) { return engine.getParameter (slotOf[(size_t) w]); });

        EXPECT_EQ (backwards, 0) << "round " << round;
        EXPECT_EQ (notReadBack, 0) << "the editor read back another value than it wrote, round " << round;
        for (int w = 0; w < numWritten; ++w)
            EXPECT_EQ (engine.getValue (idsWritten[w], 0), engineValueOf (w, writes.lastValue (w)))
                << "id " << idsWritten[w] << ", round " << round;
    }
}
