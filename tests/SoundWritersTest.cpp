// The writers of the sound meet at one gate: host values that wait behind
// another writer are applied as if the gate had been free, the audio
// thread's share of that work is bounded, a waiting editor write gets its
// turn, and a state load keeps what it does not read. Every step is ordered
// by flags and a writer held inside the gate, never by time.

#include "engine/MEngine.h"
#include "engine/PendingHostValues.h"
#include "engine/WriterGate.h"
#include "engine/parameters/ParameterId.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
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

TEST (SoundWriters, TheAudioThreadAppliesABoundedShareAndTheTimerTheRest)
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

        // Its next write takes the gate once and applies only the first few
        // that wait, in the order they came; its own value waits behind them.
        audio = std::thread ([&]
        {
            renderOneBlock (engine);
            engine.setParameter (resonance, 0.75f);
        });
        audio.join();
        const float applied = engine.getCachedHostValue (cutoff);
        EXPECT_GT (applied, cutoffValue (0) - 0.0001f);
        EXPECT_LT (applied, cutoffValue (posted - 1) - 0.0001f);
        EXPECT_NE (engine.getCachedHostValue (resonance), 0.75f);
    }

    // The message thread's timer applies what is left.
    engine.timerTick();
    EXPECT_EQ (engine.getCachedHostValue (cutoff), cutoffValue (posted - 1));
    EXPECT_EQ (engine.getCachedHostValue (resonance), 0.75f);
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

TEST (SoundWriters, AStateLoadKeepsAHostWriteToWhatItDoesNotRead)
{
    // A state whose "Engine" section (mix, filter, drive) cannot be read.
    MEngine source (nullptr);
    juce::MemoryBlock state;
    source.saveStateToMemory (state);
    auto* bytes = static_cast<char*> (state.getData());
    bool mangled = false;
    for (size_t i = 0; i + 6 <= state.getSize() && ! mangled; ++i)
    {
        if (std::memcmp (bytes + i, "Engine", 6) == 0)
        {
            bytes[i + 5] = 'X';
            mangled = true;
        }
    }
    ASSERT_TRUE (mangled);

    MEngine engine (nullptr);
    const int cutoff = engine.getSlotIndex (P::vcfCutoff);
    const float written = 0.3f;
    {
        // The load starts while another writer holds the sound; the host
        // writes while the load waits for it.
        HeldGate gate (engine);
        std::thread load ([&] { engine.loadStateFromMemory (state.getData(), (int) state.getSize()); });
        while (! engine.isSoundWriterWaiting())
            std::this_thread::yield();
        engine.setParameter (cutoff, written);
        gate.release();
        load.join();
    }
    EXPECT_NEAR (engine.getParameter (cutoff), written, 0.0001f) << "the load put back the cutoff it did not read";
}

TEST (PendingHostValues, TakesInOrderAtMostWhatIsAskedAndKeepsOverflowedValues)
{
    PendingHostValues pending;
    std::vector<std::pair<int, float>> taken;
    auto take = [&taken] (int slot, float value) { taken.emplace_back (slot, value); };

    pending.post (5, 0.5f);
    pending.post (2, 0.2f);
    pending.post (5, 0.6f);
    pending.take (2, take);
    EXPECT_EQ (taken, (std::vector<std::pair<int, float>> { { 5, 0.5f }, { 2, 0.2f } }));
    EXPECT_TRUE (pending.any());
    taken.clear();
    pending.take (PendingHostValues::capacity, take);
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
    pending.take (0xffffffffu, take);
    ASSERT_EQ (taken.size(), (size_t) PendingHostValues::capacity + 2);
    EXPECT_EQ (taken[PendingHostValues::capacity - 1], std::make_pair (1, (float) PendingHostValues::capacity - 1));
    EXPECT_EQ (taken[PendingHostValues::capacity], std::make_pair (3, 3.0f));
    EXPECT_EQ (taken[PendingHostValues::capacity + 1], std::make_pair (9, 2.0f));
    EXPECT_FALSE (pending.any());
}
