// Reconfigurations of the clouds (switching them, resets, Freeze, state loads)
// from every thread that may ask, against the audio thread: they take turns,
// never run under a block, and the output neither steps into their silence
// nor depends, offline, on when they ran. Every bound is a count.

#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvora.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"
#include "engine/parameters/UnitCurve.h"
#include "engine/voices/SynthVoice.h"
#include "engine/voices/VoiceManager.h"
#include "support/FullAutomationScope.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <iterator>
#include <cmath>
#include <functional>
#include <random>
#include <thread>
#include <vector>

using namespace talvora;

namespace
{
namespace P = ParameterId;

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int scale = 4;   // the sanitizers run every step many times slower
#else
constexpr int scale = 1;
#endif

/** Short renders of small clouds, so the worker renders many of them. */
void useSmallClouds (MEngine& engine, bool cloudsOn)
{
    engine.setValue (P::talvRender, 30.0f, 0);
    engine.setValue (P::talvSize, 10.0f, 0);
    engine.setValue (P::talvActive, cloudsOn ? 1.0f : 0.0f, 0);
}

/** A host state like a factory preset's, with the clouds on or off; its
    volume leaves 16 voices headroom, as a loaded sound takes it at once. */
juce::MemoryBlock stateWithClouds (bool cloudsOn)
{
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    useSmallClouds (engine, cloudsOn);
    engine.setValue (P::talvFreeze, cloudsOn ? 1.0f : 0.0f, 0);
    engine.setValue (P::maxNumVoices, cloudsOn ? 16.0f : 8.0f, 0);
    engine.setValue (P::mainVolume, -12.0f, 0);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

int slotOf (MEngine& engine, int id)
{
    for (int slot = 0; slot < MEngine::numSlots; ++slot)
        if (engine.getSlot (slot).parameterId == id)
            return slot;
    return -1;
}

/** What the audio thread of a stress saw. */
struct AudioCheck
{
    std::atomic<int> blocks { 0 }, notFinite { 0 }, aboveFullScale { 0 };

    void check (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float x = buffer.getSample (ch, i);
                if (! std::isfinite (x))
                    notFinite.fetch_add (1);
                else if (std::abs (x) > 1.0f)
                    aboveFullScale.fetch_add (1);
            }
        blocks.fetch_add (1);
    }
};

/** 16 keys struck again and again (a retrigger while held), in 64-sample blocks. */
void playRetriggeredKeys (GlissaroAudioProcessor& processor, AudioCheck& audio, const std::atomic<bool>& done)
{
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    for (int block = 0; ! done.load(); ++block)
    {
        midi.clear();
        const int key = 48 + (block % 16) * 2;
        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 90), 0);
        if (block % 64 == 63)
            for (int k = 48; k < 80; k += 2)
                midi.addEvent (juce::MidiMessage::noteOff (1, k), 32);
        processor.processBlock (buffer, midi);
        audio.check (buffer);
    }
}

/** Ends a stress: no key held, the clouds' loops open, then the release has
    to fade to silence (no sustained noise is left). Returns the tail's peak. */
double peakAfterRelease (GlissaroAudioProcessor& processor)
{
    auto& engine = processor.getEngine();
    engine.setValue (P::talvFreeze, 0.0f, 0);
    engine.timerTick();
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    for (int key = 48; key < 80; key += 2)
        midi.addEvent (juce::MidiMessage::noteOff (1, key), 0);
    double tail = 0.0;
    // Ten seconds; the last one counts.
    for (int block = 0; block < 10 * 689; ++block)
    {
        processor.processBlock (buffer, midi);
        midi.clear();
        if (block >= 9 * 689)
            for (int ch = 0; ch < 2; ++ch)
                tail = std::max (tail, test::peak (buffer.getReadPointer (ch), 64));
    }
    return tail;
}
}

// A host thread loads a state with the clouds and one without, over and
// over, while the message thread writes random slots (the clouds' switch, the
// voice count and Freeze among them) and runs the timer's deferred work, and
// the audio thread plays retriggered keys: every reconfiguration takes its
// turn, and the output stays finite.
TEST (CloudReconfiguration, HostStateLoadsBesideEditorWritesAndNotes)
{
    const auto withClouds = stateWithClouds (true), withoutClouds = stateWithClouds (false);
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    useSmallClouds (engine, true);
    processor.prepareToPlay (44100.0, 64);

    const int loads = 600 / scale;
    std::atomic<bool> done { false };
    AudioCheck audio;
    std::thread audioThread ([&] { playRetriggeredKeys (processor, audio, done); });

    std::thread host ([&]
    {
        for (int i = 0; i < loads; ++i)
        {
            const auto& state = i % 2 == 0 ? withClouds : withoutClouds;
            processor.setStateInformation (state.getData(), (int) state.getSize());
        }
        done.store (true);
    });

    std::mt19937 random (5);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const int cloudSlots[] = { slotOf (engine, P::talvFreeze), slotOf (engine, P::talvActive), slotOf (engine, P::talvFreeze),
                               slotOf (engine, P::maxNumVoices), slotOf (engine, P::talvFreeze), slotOf (engine, P::talvType) };
    for (int writes = 0; ! done.load(); ++writes)
    {
        // Three writes in four reconfigure the clouds or voices; the rest are any slot.
        const int slot = writes % 4 != 3 ? cloudSlots[(size_t) writes % std::size (cloudSlots)] : (int) (random() % MEngine::numSlots);
        const auto& s = engine.getSlot (slot);
        if (s.isFree() || s.parameterId == P::talvSize || s.parameterId == P::talvRender)
            continue;
        engine.setValueNotifyingHost (s.parameterId, (float) denormaliseValue (s.minimum, s.maximum, s.curve, unit (random)), 0);
        if (writes % 64 == 0)
            engine.timerTick();
    }
    host.join();
    audioThread.join();

    EXPECT_EQ (audio.notFinite.load(), 0);
    EXPECT_GT (audio.blocks.load(), 0);
    EXPECT_FALSE (engine.busy.isBusy());

    // Whichever thread switched the clouds last, the switch holds everywhere:
    // in the engine, every pool cloud and every voice's cloud slots.
    const bool on = engine.talvoraActive.load();
    auto& voices = engine.getVoiceManager();
    int disagreeing = 0;
    for (int key = 0; key < 128; ++key)
        for (int row = 0; row < 2; ++row)
            if (auto* cloud = engine.getPool().getCloud (row, key))
                disagreeing += cloud->active.load() != on ? 1 : 0;
    for (int v = 0; v < voices.getNumAllocatedVoices(); ++v)
        if (auto* voice = voices.getVoice (v))
            for (int slot = 0; slot < 2; ++slot)
                disagreeing += voice->getCloudSlot (slot).active.load() != on ? 1 : 0;
    EXPECT_EQ (disagreeing, 0);

    // The last state is read whole: its clouds switch holds, and a key sounds.
    processor.setStateInformation (withClouds.getData(), (int) withClouds.getSize());
    EXPECT_TRUE (engine.talvoraActive.load());
}

// With the clouds off a reset redoes only the renders, and the audio plays on
// beside it. A note that is swapping its key's finished render in at that
// moment keeps it: the reset leaves the cloud that has just become playable
// alone, and resets what the exchange brings back to the render row.
TEST (CloudReconfiguration, AResetWithTheCloudsOffLeavesARenderBeingSwappedInAlone)
{
    constexpr int key = 60;
    struct HoldTheExchange : MEngine::TestObserver
    {
        std::atomic<bool> claimed { false }, resetDone { false };
        void valueSetNotifyingHost (int, float, int) override {}
        void renderRequested (bool) override {}
        void renderAllRequested() override {}
        void renderClaimed (int k) override
        {
            if (k != key || claimed.exchange (true))
                return;
            // Far more turns than a reset takes when nothing holds it back.
            for (int i = 0; i < 200000 && ! resetDone.load(); ++i)
                std::this_thread::yield();
        }
    } observer;

    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    useSmallClouds (engine, false);
    processor.prepareToPlay (44100.0, 64);
    auto& pool = engine.getPool();
    engine.testObserver.store (&observer);

    // The scheduler renders a finished cloud nobody swapped in again, so the
    // note may come too late for one render: it tries with the next.
    for (int attempt = 0; attempt < 100 && ! observer.claimed.load(); ++attempt)
    {
        observer.resetDone.store (false);
        pool.requestRenderAll();
        for (int i = 0; i < 1000000 && pool.getCloud (1, key)->jobState.load() != MTalvora::rendered; ++i)
            std::this_thread::yield();
        std::atomic<bool> played { false };
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, key), 32);
            processor.processBlock (buffer, midi);
            played.store (true);
        });
        while (! observer.claimed.load() && ! played.load())
            std::this_thread::yield();
        if (observer.claimed.load())
            engine.resetTalvoras();
        observer.resetDone.store (true);
        audio.join();
    }
    engine.testObserver.store (nullptr);

    ASSERT_TRUE (observer.claimed.load()) << "no render was swapped in";
    const auto* playable = pool.getCloud (0, key);
    ASSERT_NE (playable, nullptr);
    EXPECT_TRUE (playable->holdsRender.load()) << "the render swapped in was reset under the note";
}

// While one thread reconfigures, a reconfiguration asked for on another waits
// for its turn, whatever it is.
TEST (CloudReconfiguration, EachWaitsForTheOneUnderWay)
{
    const auto withClouds = stateWithClouds (true);
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    useSmallClouds (engine, true);
    processor.prepareToPlay (44100.0, 64);

    const struct { const char* what; std::function<void()> run; } cases[] = {
        { "host state load", [&] { processor.setStateInformation (withClouds.getData(), (int) withClouds.getSize()); } },
        { "cloud reset", [&] { engine.resetTalvoras(); } },
        { "clouds switched off", [&] { engine.setTalvoraActive (false); } },
        { "clouds switched on", [&] { engine.setTalvoraActive (true); } },
        { "voice count", [&] { engine.setNumVoices (engine.getNumVoices() == 2 ? 3 : 2); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::atomic<bool> finished { false };
        std::thread other;
        {
            ScopedBusy underWay (engine.busy);
            other = std::thread ([&] { c.run(); finished.store (true); });
            // Far more turns than the call takes when nothing holds it back.
            for (int i = 0; i < 200000 && ! finished.load(); ++i)
                std::this_thread::yield();
            EXPECT_FALSE (finished.load()) << "it ran beside the reconfiguration under way";
        }
        other.join();
        EXPECT_TRUE (finished.load());
        EXPECT_FALSE (engine.busy.isBusy());
    }
}

// Freeze and the clouds' switch toggled from a host thread (automation and
// state loads) and from the editor while keys start and the clouds render:
// no value beyond full scale, and once the keys are released and the loops
// open, the output fades to silence rather than staying as noise.
TEST (CloudReconfiguration, FreezeAndSwitchTogglesLeaveNoNoise)
{
    FullAutomationScope fullAutomation (true);   // Freeze is a host slot
    const auto withClouds = stateWithClouds (true), withoutClouds = stateWithClouds (false);
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    useSmallClouds (engine, true);
    engine.setValue (P::mainVolume, -12.0f, 0);
    processor.prepareToPlay (44100.0, 64);
    auto* freeze = processor.getParameters()[slotOf (engine, P::talvFreeze)];

    const int rounds = 400 / scale;
    std::atomic<bool> done { false };
    AudioCheck audio;
    std::thread audioThread ([&] { playRetriggeredKeys (processor, audio, done); });

    std::thread host ([&]
    {
        for (int i = 0; i < rounds; ++i)
        {
            freeze->setValue (i % 2 == 0 ? 1.0f : 0.0f);
            if (i % 40 == 39)
            {
                const auto& state = i % 80 == 39 ? withoutClouds : withClouds;
                processor.setStateInformation (state.getData(), (int) state.getSize());
            }
            std::this_thread::yield();
        }
        done.store (true);
    });

    for (int i = 0; ! done.load(); ++i)
    {
        engine.setValueNotifyingHost (i % 3 == 2 ? P::talvActive : P::talvFreeze, (i / 3) % 2 == 0 ? 1.0f : 0.0f, 0);
        engine.timerTick();
    }
    host.join();
    audioThread.join();

    EXPECT_EQ (audio.notFinite.load(), 0);
    EXPECT_EQ (audio.aboveFullScale.load(), 0);
    engine.setValue (P::talvActive, 1.0f, 0);
    EXPECT_LT (peakAfterRelease (processor), 1.0e-3) << "sustained output after every key was released";
}

namespace
{
struct RenderedNote
{
    std::vector<float> left;
    int raises = 0, soundingBlocks = 0;
};

/** Dry only, through a low cutoff: a note's own steps are small. */
void useSmoothNote (MEngine& engine)
{
    engine.setValue (P::dryWetMix, 0.0f, 0);
    engine.setValue (P::vcfOn, 1.0f, 0);
    engine.setValue (P::vcfType, 4.0f, 0);   // four poles
    engine.setValue (P::vcfCutoff, 300.0f, 0);
}

/** A smooth low note held in 64-sample blocks on an audio thread, while this
    (message) thread switches Freeze on and off in the editor. */
RenderedNote holdNoteWhileFreezeSwitches (bool cloudsOn)
{
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    useSmallClouds (engine, cloudsOn);
    useSmoothNote (engine);
    processor.prepareToPlay (44100.0, 64);

    const int switchAt[] = { 200, 500 };
    const int blocks = 800;
    std::atomic<int> rendered { 0 };
    std::atomic<bool> finished { false };
    RenderedNote note;
    note.left.reserve (100000 * 64);
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 110), 0);
        // Blocks keep coming while a switch is under way (silent ones too),
        // as a device's do, a silent one at about a device's pace: a busy
        // machine may take a while over the reconfiguration, and its silence
        // must not run into the bound. The count of note blocks bounds the run.
        for (int withSound = 0; withSound < blocks && note.left.size() < 100000 * 64;)
        {
            processor.processBlock (buffer, midi);
            midi.clear();
            const auto* x = buffer.getReadPointer (0);
            note.left.insert (note.left.end(), x, x + 64);
            const bool sounds = test::peak (x, 64) > 0.0;
            withSound += sounds ? 1 : 0;
            rendered.store (withSound);
            if (! sounds)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        finished.store (true);
    });

    const int raisesBefore = engine.busy.getRaiseCount();
    for (int i = 0; i < 2; ++i)
    {
        while (rendered.load() < switchAt[i] && ! finished.load())
            std::this_thread::yield();
        engine.setValueNotifyingHost (P::talvFreeze, i == 0 ? 1.0f : 0.0f, 0);
    }
    audio.join();
    note.raises = engine.busy.getRaiseCount() - raisesBefore;
    note.soundingBlocks = rendered.load();
    return note;
}

float largestStep (const std::vector<float>& x, size_t from, size_t to)
{
    float step = 0.0f;
    for (size_t i = from + 1; i < to && i < x.size(); ++i)
        step = std::max (step, std::abs (x[i] - x[i - 1]));
    return step;
}
}

// The silence of a Freeze switch during a held note: faded in and out with
// the clouds on, none at all with them off.
TEST (CloudReconfiguration, AFreezeSwitchFadesToItsSilenceAndBack)
{
    const struct { const char* what; bool cloudsOn; } cases[] = { { "clouds on", true }, { "clouds off", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto note = holdNoteWhileFreezeSwitches (c.cloudsOn);
        const auto& x = note.left;
        ASSERT_EQ (note.soundingBlocks, 800) << "the held note fell silent for good";
        // The note's own steps, once its attack is over and before a switch.
        const float ownStep = largestStep (x, 100 * 64, 190 * 64);
        ASSERT_GT (ownStep, 0.0f);
        EXPECT_LT (largestStep (x, 190 * 64, x.size()), 2.0f * ownStep + 1.0e-3f);

        int silentBlocks = 0;
        for (size_t b = 100; b + 1 < x.size() / 64; ++b)
            silentBlocks += test::peak (x.data() + b * 64, 64) == 0.0 ? 1 : 0;
        if (c.cloudsOn)
            EXPECT_GE (note.raises, 2);
        else
        {
            EXPECT_EQ (note.raises, 0);
            EXPECT_EQ (silentBlocks, 0);
        }
    }
}

// A host whose audio thread stalls longer than a reconfiguration waits for
// its fade: the reconfiguration goes ahead, and the blocks that come while it
// runs are silent. The output still does not step into that silence: it
// glides from its last sample to zero.
TEST (CloudReconfiguration, AReconfigurationThatMissesItsFadeStillGlidesIntoTheSilence)
{
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    useSmoothNote (engine);
    processor.prepareToPlay (44100.0, 64);

    std::atomic<int> stage { 0 };   // 1: audio stalled, 2: busy raised, 3: silent blocks played
    std::vector<float> left;
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 110), 0);
        for (int block = 0; block < 400; ++block)
        {
            if (block == 200)
            {
                stage.store (1);
                while (stage.load() < 2)
                    std::this_thread::yield();
            }
            processor.processBlock (buffer, midi);
            midi.clear();
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 64);
            if (block == 210)
                stage.store (3);
        }
    });

    while (stage.load() < 1)
        std::this_thread::yield();
    // No block comes: the fade is given up after its wait.
    engine.busy.raise();
    stage.store (2);
    while (stage.load() < 3)
        std::this_thread::yield();
    engine.busy.lower();
    audio.join();

    const float ownStep = largestStep (left, 100 * 64, 200 * 64);
    ASSERT_GT (ownStep, 0.0f);
    EXPECT_EQ (test::peak (left.data() + 205 * 64, 64), 0.0) << "the blocks under the reconfiguration are silent";
    EXPECT_LT (largestStep (left, 200 * 64 - 1, left.size()), 2.0f * ownStep + 1.0e-3f);
}

namespace
{
/** Two seconds offline at 48 kHz in 256-sample blocks: a note, Freeze on and
    off by host automation mid-note, a second note; the engine's timer runs on
    its own thread as the message thread's would. tickAfterWrites: the timer
    also comes between each automation write and its block. */
std::vector<float> renderOffline (int sleepPerBlockMs, int busyThreads, bool tickAfterWrites = false)
{
    FullAutomationScope fullAutomation (true);
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    engine.setValue (P::talvRender, 60.0f, 0);
    engine.setValue (P::talvSize, 10.0f, 0);
    engine.setValue (P::talvActive, 1.0f, 0);
    engine.setValue (P::dryWetMix, 60.0f, 0);
    processor.setNonRealtime (true);
    processor.prepareToPlay (48000.0, 256);
    auto* freeze = processor.getParameters()[slotOf (engine, P::talvFreeze)];

    std::atomic<bool> done { false };
    std::thread timer ([&]
    {
        while (! done.load())
        {
            engine.timerTick();
            std::this_thread::sleep_for (std::chrono::milliseconds (MEngine::timerIntervalMs));
        }
    });
    std::vector<std::thread> load;
    for (int i = 0; i < busyThreads; ++i)
        load.emplace_back ([&] { while (! done.load()) {} });

    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 375; ++block)
    {
        midi.clear();
        if (block == 10)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 17);
        if (block == 190)
            midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 3);
        if (block == 100 || block == 250)
        {
            freeze->setValue (block == 100 ? 1.0f : 0.0f);
            if (tickAfterWrites)
                engine.timerTick();
        }
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + 256);
        // A slow host between the switch and the second note: the engine's
        // timer gets well over a second to act meanwhile.
        if (sleepPerBlockMs > 0 && block >= 100 && block < 190)
            std::this_thread::sleep_for (std::chrono::milliseconds (sleepPerBlockMs));
    }
    done.store (true);
    timer.join();
    for (auto& t : load)
        t.join();
    return out;
}
}

// An offline render (a host's export) is the same whatever the machine's
// load: the Freeze switch's reset and the clouds' renders happen at their
// place in the audio, and the held note never falls silent.
TEST (CloudReconfiguration, OfflineRendersOfAFreezeSwitchAreIdentical)
{
    const auto slow = renderOffline (15, 0);
    const struct { const char* what; std::vector<float> render; } others[] = {
        { "loaded", renderOffline (0, (int) std::max (2u, std::thread::hardware_concurrency())) },
        // The timer takes the value the audio thread wrote before the block starts.
        { "timer between write and block", renderOffline (0, 0, true) },
    };
    for (const auto& other : others)
    {
        SCOPED_TRACE (other.what);
        ASSERT_EQ (slow.size(), other.render.size());
        const auto difference = test::compareSamples (slow, other.render);
        EXPECT_EQ (difference.count, 0u) << "first at block " << difference.first / 512;
    }

    // From the first note on, every block sounds (left channel of each block).
    int silentBlocks = 0;
    for (size_t b = 11; b < slow.size() / 512; ++b)
        silentBlocks += test::peak (slow.data() + b * 512, 256) == 0.0 ? 1 : 0;
    EXPECT_EQ (silentBlocks, 0);
}
