/*
 * Tests the engine's timing, tempo and MIDI queues, and the processor's behaviour toward a host. A
 * hand-driven ManualClock stands in for time, so delays are exact and repeatable. Most tests drive
 * whole audio blocks through MEngine or GlissaroAudioProcessor and then read observable state: the
 * keyboard state, voice counts, output meters and render-request counters. Several tests run the
 * message or editor thread beside the audio thread, to check that no note sticks and that
 * reconfiguring never changes the engine under a running block. RealtimeGuard counts heap
 * allocations inside a block, so the tests can prove the audio path allocates nothing.
 */
#include "engine/GlissaroAudioProcessor.h"
#include "engine/midi/EditorMidiQueue.h"
#include "engine/GlobalSettings.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/midi/PendingMidiQueue.h"
#include "engine/voices/SynthVoice.h"
#include "engine/voices/VoiceManager.h"
#include "engine/dsp/WavetableBank.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

using namespace talvora;

TEST (EngineTimer, FullRenderExactlyOnceAfterASecondOfQuiet)
{
    // 0xffffff00 is 256 below 2^32, so the counter wraps past zero after the seventh 40 ms tick,
    // well inside the one-second wait.
    for (uint32_t start : { 0u, 5000u, 0xffffff00u }) // including the counter's wrap
    {
        ManualClock clock;
        clock.set (start);
        MEngine engine (nullptr, clock);
        engine.lfoSync.store (true);
        engine.checkHostTempo (130.0); // a cloud-affecting change stamps the time
        ASSERT_NE (engine.renderStamp.load(), 0u);

        // Only the change in the count matters, so any requests made during construction are
        // ignored.
        const int before = engine.getPool().getFullRenderRequestCount();
        int firstRenderAt = -1;
        for (int tick = 1; tick <= 60; ++tick)
        {
            clock.advance (40);
            engine.timerTick();
            if (firstRenderAt < 0 && engine.getPool().getFullRenderRequestCount() > before)
                firstRenderAt = tick * 40;
        }
        // 25 ticks reach exactly 1000 ms without a render; the render comes on tick 26, so the
        // quiet must pass one second, not just reach it.
        EXPECT_EQ (firstRenderAt, 1040) << "start " << start;
        EXPECT_EQ (engine.getPool().getFullRenderRequestCount() - before, 1);
        // A cleared stamp is what stops a second render on the later ticks.
        EXPECT_EQ (engine.renderStamp.load(), 0u);
    }
}

TEST (EngineTimer, TheSystemClockMovesWithoutATimerThread)
{
    // No engine here: its folder-scanning threads would read the counter and
    // so move JUCE's approximate one too.
    auto& clock = MillisecondClock::system();
    const uint32_t before = clock.now();
    std::this_thread::sleep_for (std::chrono::milliseconds (30));
    // One millisecond of slack covers the counter's rounding at either end of the sleep.
    EXPECT_GE (clock.now() - before, 29u);
}

TEST (EngineTempo, OnlyAChangedFiniteTempoWithSyncCounts)
{
    ManualClock clock;
    MEngine engine (nullptr, clock);
    auto requests = [&] { return engine.getPool().getContinuousRenderRequestCount(); };

    // The default of 120 stays, which shows the tempo is not even stored while sync is off.
    engine.checkHostTempo (140.0); // sync off: nothing
    EXPECT_EQ (engine.bpm.load(), 120.0f);
    EXPECT_EQ (requests(), 0);

    engine.lfoSync.store (true);
    // Zero, negative, NaN and infinite tempos are each ignored rather than stored.
    for (double bad : { 0.0, -10.0, std::nan (""), HUGE_VAL })
        engine.checkHostTempo (bad);
    EXPECT_EQ (requests(), 0);

    engine.checkHostTempo (120.0); // unchanged
    EXPECT_EQ (requests(), 0);
    engine.checkHostTempo (121.0);
    engine.checkHostTempo (121.0);
    engine.checkHostTempo (122.0);
    // The repeated 121 is not a change, so only 121 and 122 count.
    EXPECT_EQ (requests(), 2);
    EXPECT_EQ (engine.bpm.load(), 122.0f);
}

TEST (PendingMidi, KeepsOrderAndDropsLateNoteOnsWithTheirNoteOffs)
{
    PendingMidiQueue queue;
    queue.push (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    queue.push (juce::MidiMessage::controllerEvent (1, 64, 127), 10);
    queue.push (juce::MidiMessage::noteOn (2, 62, (juce::uint8) 100), 150);
    queue.push (juce::MidiMessage::noteOff (1, 60), 160);
    queue.push (juce::MidiMessage::noteOff (2, 62), 170);
    // Stamped earlier than the notes but pushed last, so it shows output follows push order rather
    // than timestamp order.
    queue.push (juce::MidiMessage::pitchWheel (1, 100), 20);

    juce::StringArray seen;
    // Age is measured against the drain time of 200: the first note-on is 200 ms old, the second
    // only 50.
    queue.drain (200, [&] (const juce::MidiMessage& m)
    {
        if (m.isController())
            seen.add ("cc" + juce::String (m.getControllerNumber()));
        else if (m.isNoteOn())
            seen.add ("on" + juce::String (m.getNoteNumber()));
        else if (m.isNoteOff())
            seen.add ("off" + juce::String (m.getNoteNumber()));
        else if (m.isPitchWheel())
            seen.add ("wheel");
    });

    // The note-on on key 60 waited 200 ms: it and its note-off are gone. The
    // one on key 62 waited 50 ms and plays; controllers always arrive.
    EXPECT_EQ (seen.joinIntoString (" "), "cc64 on62 off62 wheel");
    EXPECT_TRUE (queue.isEmpty());
}

TEST (PendingMidi, AFullQueueNeverGivesUpANoteOff)
{
    using juce::MidiMessage;
    // What fills the queue, and what must come out of it besides the note-off.
    const struct
    {
        const char* what;
        // Builds the i-th message that fills the queue; the cases differ only in what they fill it
        // with.
        std::function<MidiMessage (int)> fill;
        // How many note-ons and non-note messages each case expects to come out, besides the
        // single note-off.
        int noteOns, others;
    } cases[] = {
        { "note-ons: the oldest makes room", [] (int i) { return MidiMessage::noteOn (1, i % 128, (juce::uint8) 100); },
          PendingMidiQueue::capacity - 1, 0 },
        { "a controller sweep keeps its newest value", [] (int i) { return MidiMessage::controllerEvent (1, 1, i % 128); }, 0, 1 },
        { "a pitch-wheel sweep keeps its newest value", [] (int i) { return MidiMessage::pitchWheel (2, i * 16); }, 0, 1 },
        { "a pressure sweep keeps its newest value", [] (int i) { return MidiMessage::channelPressureChange (3, i % 128); }, 0, 1 },
        { "1024 different controllers: the oldest makes room",
          [] (int i) { return MidiMessage::controllerEvent (1 + i / 64, i % 64, 5); }, 0, PendingMidiQueue::capacity - 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PendingMidiQueue queue;
        // Fills exactly to capacity, so the note-off pushed next meets a full queue.
        for (int i = 0; i < PendingMidiQueue::capacity; ++i)
            queue.push (c.fill (i), 0);
        queue.push (MidiMessage::noteOff (1, 0), 0);

        int noteOffs = 0, noteOns = 0, others = 0;
        int lastValue = -1;
        queue.drain (0, [&] (const MidiMessage& m)
        {
            noteOffs += m.isNoteOff() ? 1 : 0;
            noteOns += m.isNoteOn() ? 1 : 0;
            // Anything that is neither a note-on nor a note-off counts here: controllers, pitch
            // wheel and pressure.
            others += m.isNoteOnOrOff() ? 0 : 1;
            if (m.isController())
                lastValue = m.getControllerValue();
        });
        EXPECT_EQ (noteOffs, 1);
        EXPECT_EQ (noteOns, c.noteOns);
        EXPECT_EQ (others, c.others);
        // Only the controller sweep records a value; the pitch-wheel and pressure cases leave
        // lastValue at -1 and skip this check.
        if (c.others == 1 && lastValue >= 0)
        {
            // The fill wrote i % 128 for each i, so the newest value is the one from i = capacity
            // - 1.
            EXPECT_EQ (lastValue, (PendingMidiQueue::capacity - 1) % 128) << "the newest value";
        }
    }
}

TEST (PendingMidi, ADroppedNoteOnsMarkEndsWithTheKeysNextNote)
{
    using juce::MidiMessage;
    PendingMidiQueue queue;
    int offs = 0;
    auto drainCountingNoteOffs = [&] (uint32_t now)
    {
        queue.drain (now, [&] (const MidiMessage& m) { offs += m.isNoteOff() ? 1 : 0; });
    };

    queue.push (MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // The note-on is 150 ms old at this drain, late enough to be dropped, and its key is marked so
    // its note-off is held back too.
    drainCountingNoteOffs (150);                               // late: dropped, key marked
    queue.forgetDroppedNote (MidiMessage::noteOff (1, 60));    // its note-off, after the busy period
    // A note-off and then a new note-on for the same key end the mark, so the next note-off must
    // not be swallowed.
    queue.forgetDroppedNote (MidiMessage::noteOn (1, 60, (juce::uint8) 100)); // played again
    queue.push (MidiMessage::noteOff (1, 60), 200);            // released in a short busy period
    // Only 10 ms old at this drain, so the note-off passes.
    drainCountingNoteOffs (210);
    EXPECT_EQ (offs, 1);

    // Without anything in between, the dropped note's own note-off stays out.
    queue.push (MidiMessage::noteOn (2, 61, (juce::uint8) 100), 0);
    queue.push (MidiMessage::noteOff (2, 61), 120);
    // The note-on is 150 ms old and dropped; its own note-off follows with nothing in between, so
    // the mark swallows it.
    drainCountingNoteOffs (150);
    EXPECT_EQ (offs, 1);
}

TEST (EditorMidi, KeepsOrderAndAFullQueueStillReleasesEveryNote)
{
    using juce::MidiMessage;
    EditorMidiQueue queue;
    juce::StringArray seen;
    // Each drain replaces the recorded list, so every check sees only that drain's output.
    auto drain = [&]
    {
        seen.clear();
        queue.drain ([&] (const MidiMessage& m) { seen.add (m.getDescription()); });
    };

    EXPECT_TRUE (queue.push (MidiMessage::noteOn (1, 60, (juce::uint8) 90)));
    EXPECT_TRUE (queue.push (MidiMessage::noteOff (1, 60, (juce::uint8) 0)));
    EXPECT_TRUE (queue.push (MidiMessage::noteOn (2, 61, (juce::uint8) 90)));
    // A SysEx message is refused, and nothing of it appears in the drained list.
    EXPECT_FALSE (queue.push (MidiMessage::createSysExMessage ("abcd", 4)));
    drain();
    juce::StringArray expected;
    expected.add (MidiMessage::noteOn (1, 60, (juce::uint8) 90).getDescription());
    expected.add (MidiMessage::noteOff (1, 60, (juce::uint8) 0).getDescription());
    expected.add (MidiMessage::noteOn (2, 61, (juce::uint8) 90).getDescription());
    EXPECT_EQ (seen, expected);
    drain();
    EXPECT_TRUE (seen.isEmpty());

    // Nothing drains for a long time: the ring fills up.
    for (int i = 0; i < EditorMidiQueue::capacity; ++i)
        ASSERT_TRUE (queue.push (MidiMessage::controllerEvent (1, 1, i % 128)));
    // With the ring full, a note-on is refused, while the note-offs below are still accepted and
    // kept apart from the ring.
    EXPECT_FALSE (queue.push (MidiMessage::noteOn (1, 70, (juce::uint8) 90))) << "a note-on is lost";
    EXPECT_TRUE (queue.push (MidiMessage::noteOff (3, 62, (juce::uint8) 0)));
    EXPECT_TRUE (queue.push (MidiMessage::noteOff (16, 62, (juce::uint8) 0)));
    drain();
    // Every ring entry, then the two kept note-offs, which are on channels 3 and 16 of the same
    // key.
    ASSERT_EQ (seen.size(), EditorMidiQueue::capacity + 2);
    EXPECT_EQ (seen[EditorMidiQueue::capacity], MidiMessage::noteOff (3, 62, (juce::uint8) 0).getDescription())
        << "the kept note-offs come after the ring";
    EXPECT_EQ (seen[EditorMidiQueue::capacity + 1], MidiMessage::noteOff (16, 62, (juce::uint8) 0).getDescription());
    drain();
    EXPECT_TRUE (seen.isEmpty());

    // The editor writes while the audio thread drains: a note-on takes the
    // ring's last place (the reader has not yet given back what it read) and
    // its note-off finds the ring full. The note-off waits for its note-on.
    for (int i = 0; i < EditorMidiQueue::capacity - 1; ++i)
        ASSERT_TRUE (queue.push (MidiMessage::controllerEvent (1, 1, i % 128)));
    juce::StringArray notes;
    bool written = false;
    // The pushes inside the callback stand in for an editor that writes while the audio thread is
    // partway through a drain.
    auto drainWhileWriting = [&]
    {
        queue.drain ([&] (const MidiMessage& m)
        {
            if (! written)
            {
                written = true;
                EXPECT_TRUE (queue.push (MidiMessage::noteOn (1, 63, (juce::uint8) 90)));
                EXPECT_TRUE (queue.push (MidiMessage::noteOff (1, 63, (juce::uint8) 0)));
            }
            if (m.isNoteOnOrOff())
                notes.add (m.getDescription());
        });
    };
    // The first drain delivers the ring, with the new note-on still waiting; the second delivers
    // the note-on and then the kept note-off, in that order.
    drainWhileWriting();
    drainWhileWriting();
    juce::StringArray inOrder;
    inOrder.add (MidiMessage::noteOn (1, 63, (juce::uint8) 90).getDescription());
    inOrder.add (MidiMessage::noteOff (1, 63, (juce::uint8) 0).getDescription());
    EXPECT_EQ (notes, inOrder) << "a kept note-off overtook its note-on: the note sticks";
}

TEST (EditorMidi, NotesFromAnotherThreadPlayWithoutAllocatingAndNoneSticks)
{
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    auto block = [&]
    {
        midi.clear();
        // The guard covers only processBlock, so setup outside it may allocate freely.
        test::RealtimeGuard guard;
        processor.processBlock (buffer, midi);
        return guard.getAllocations();
    };

    ASSERT_TRUE (engine.postEditorMidi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
    EXPECT_EQ (block(), 0);
    // The note came in through the editor queue and not the MidiBuffer, yet it still reaches both
    // the keyboard state and a voice.
    EXPECT_TRUE (engine.keyboardState.isNoteOn (1, 60)) << "the keyboard state shows what the engine took";
    EXPECT_EQ (engine.getVoiceManager().getNumSoundingVoices(), 1);
    ASSERT_TRUE (engine.postEditorMidi (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0)));
    EXPECT_EQ (block(), 0);
    EXPECT_FALSE (engine.keyboardState.isNoteOn (1, 60));

    // The editor plays while the audio runs; every note it starts it ends.
    std::atomic<bool> done { false };
    std::thread editor ([&]
    {
        // Keys cycle through 48 to 71; the return values are ignored, so the test also holds when
        // the queue refuses a note-on.
        for (int i = 0; i < 3000; ++i)
        {
            const int key = 48 + i % 24;
            engine.postEditorMidi (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100));
            engine.postEditorMidi (juce::MidiMessage::noteOff (1, key, (juce::uint8) 0));
        }
        done = true;
    });
    int allocations = 0;
    // Blocks run for as long as the editor is still posting, so drains overlap with its writes.
    while (! done.load())
        allocations += block();
    editor.join();
    // One more block after the join drains whatever the editor posted last.
    allocations += block();
    EXPECT_EQ (allocations, 0);
    for (int key = 48; key < 72; ++key)
        EXPECT_FALSE (engine.keyboardState.isNoteOn (1, key)) << key;
}

TEST (EngineBusy, ANoteReleasedWhileBusyStopsAfterAnEarlierLateNoteOn)
{
    ManualClock clock;
    MEngine engine (nullptr, clock);
    engine.prepare (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    // Each call runs one 64-sample block, with the given message, if any, at its first sample.
    auto block = [&] (std::optional<juce::MidiMessage> message)
    {
        juce::MidiBuffer midi;
        if (message)
            midi.addEvent (*message, 0);
        engine.process (buffer, midi);
    };
    auto soundingOn60 = [&]
    {
        // Counts only voices that are sounding on key 60 and not yet releasing, so a released
        // voice that is still fading does not count.
        for (int slot = 0; slot < engine.getVoiceManager().getNumAllocatedVoices(); ++slot)
            if (auto* voice = engine.getVoiceManager().getVoice (slot))
                if (voice->isSounding() && voice->getKey() == 60 && ! voice->releasing)
                    return true;
        return false;
    };

    {
        // While the engine is busy, the note-on is held, not played; the 150 ms advance makes it
        // late by the time it is drained.
        ScopedBusy busy (engine.busy);
        block (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        clock.advance (150);
    }
    // This block drains the held note-on, which is dropped and marks key 60.
    block ({});                                   // the held note-on is late: dropped
    // This note-off comes after the drop, so it ends the key's mark.
    block (juce::MidiMessage::noteOff (1, 60));   // released on the normal path
    block (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    ASSERT_TRUE (soundingOn60());

    {
        ScopedBusy busy (engine.busy);
        // The note-off waits only 10 ms in the busy queue; it must still release the voice started
        // above.
        block (juce::MidiMessage::noteOff (1, 60));
        clock.advance (10);
    }
    block ({});
    EXPECT_FALSE (soundingOn60()) << "the note sounds on after its note-off";
}

TEST (Processor, ExposesTheFrameAHostExpects)
{
    GlissaroAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Talvora");
    EXPECT_EQ (processor.getBusCount (true), 0);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    ASSERT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "New Sound");

    auto& parameters = processor.getParameters();
    // Every slot reports an index equal to its position in the list.
    ASSERT_EQ (parameters.size(), 128);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ (parameters[i]->getParameterIndex(), i);

    // A free slot answers as a reserved parameter.
    auto* free = parameters[127];
    EXPECT_EQ (free->getName (64), "reserverd");
    EXPECT_EQ (free->getLabel(), "reserved");
    EXPECT_EQ (free->getNumSteps(), 2147483647);
    EXPECT_FALSE (free->isAutomatable());
    EXPECT_EQ (free->getDefaultValue(), 0.0f);
}

TEST (Processor, ForeignStateIsIgnoredBeforeAnythingStops)
{
    GlissaroAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    const char junk[] = "not a sound at all";
    // Rejected are a foreign byte string, an empty null block, and a three-byte prefix of the same
    // bytes.
    processor.setStateInformation (junk, (int) sizeof (junk));
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (junk, 3);
    // Rejection happens before the engine is marked busy, so nothing playing is stopped.
    EXPECT_FALSE (processor.getEngine().busy.isBusy());
}

TEST (Processor, BypassHandlesMidiButRendersNothing)
{
    GlissaroAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    auto& engine = processor.getEngine();
    juce::AudioBuffer<float> buffer (2, 256);
    // Channel 0 is filled with 0.3 over cleared samples, so silence afterwards can only come from
    // the bypass path.
    buffer.applyGain (0.0f);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.3f, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 10);

    processor.processBlockBypassed (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    EXPECT_EQ (engine.outputLevel[0].load(), 0.0f);
    // The note still reaches the keyboard state and the voice manager's latest note-on, though no
    // audio is rendered.
    EXPECT_TRUE (engine.keyboardState.isNoteOn (1, 60));
    EXPECT_EQ (engine.getVoiceManager().getLatestNoteOn().getNoteNumber(), 60);
    // The processor produces no MIDI, so the incoming events are taken out of the buffer.
    EXPECT_TRUE (midi.isEmpty());
}

/** The loudest sample of a middle C struck at the start of 40 blocks of 256. */
static float peakOfANote (GlissaroAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // The note-on sits only in the first block; the midi.clear() below leaves the other 39 blocks
    // empty, so the note is struck once.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    float peak = 0.0f;
    // 40 blocks of 256 come to 10240 samples, about 0.21 s at 48 kHz.
    for (int b = 0; b < 40; ++b)
    {
        processor.processBlock (buffer, midi);
        midi.clear();
        // Only channel 0 is measured.
        peak = juce::jmax (peak, buffer.getMagnitude (0, 0, 256));
    }
    return peak;
}

TEST (Processor, APrepareWithARateThatIsNoPositiveNumberKeepsTheRate)
{
    // NaN hung the prepare; 0 and below left the engine silent at rate 0.
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    processor.prepareToPlay (48000.0, 256);
    // Each of these rates is rejected; the engine keeps the last valid rate of 48000.
    for (const double rate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity() })
    {
        processor.prepareToPlay (rate, 256);
        EXPECT_EQ (engine.getSampleRate(), 48000.0) << rate;
    }

    // A peak above 0.01 shows the engine still renders at the kept rate.
    EXPECT_GT (peakOfANote (processor), 0.01f);
}

TEST (Processor, ASecondInstanceBuildsNoWavetablesAndPlaysOnAfterTheFirstGoes)
{
    auto first = std::make_unique<GlissaroAudioProcessor>();
    first->prepareToPlay (48000.0, 256);
    // The count is read after the first instance is prepared, so any build it caused is already
    // included.
    const int builds = WavetableBank::getNumSharedBuilds();

    GlissaroAudioProcessor second;
    second.prepareToPlay (48000.0, 256);
    // The second instance reuses the first one's shared tables instead of building its own.
    EXPECT_EQ (WavetableBank::getNumSharedBuilds(), builds);

    first->releaseResources();
    first.reset();

    // The shared tables outlive the instance that built them.
    EXPECT_GT (peakOfANote (second), 0.01f);
}

TEST (Processor, ANoteHeldWhileTheMidiChannelChangesStillEnds)
{
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    auto play = [&] (std::optional<juce::MidiMessage> message, int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (message && b == 0)
                midi.addEvent (*message, 0);
            processor.processBlock (buffer, midi);
        }
    };

    play (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 4);
    ASSERT_EQ (engine.getVoiceManager().getNumSoundingVoices(), 1);
    // The channel changes while the note is held; the note-off below still comes on channel 1.
    engine.midiChannel.store (5);   // the editor's MIDI channel menu, or a preset
    play (juce::MidiMessage::noteOff (1, 60), 1);
    // 132300 / 512 gives 258 blocks, about 3 s at 44.1 kHz.
    play (std::nullopt, 3 * 44100 / 512);   // well past the 1 s release
    EXPECT_EQ (engine.getVoiceManager().getNumSoundingVoices(), 0) << "the note sounds for ever";
}

TEST (Processor, MetersTheLastHostBlock)
{
    // The test tone is a global setting, so it is switched off again right after the block so that
    // it cannot leak into other tests.
    GlobalSettings::testTone.store (true);
    GlissaroAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    GlobalSettings::testTone.store (false);

    EXPECT_NEAR (processor.getEngine().outputLevel[0].load(), 0.5f, 0.001f);
    EXPECT_NEAR (processor.getEngine().outputLevel[1].load(), 0.5f, 0.001f);
    processor.releaseResources();
    // Releasing resources resets the meter to zero.
    EXPECT_EQ (processor.getEngine().outputLevel[0].load(), 0.0f);
}

TEST (Processor, AudioThreadAllocatesNothing)
{
    GlissaroAudioProcessor processor;
    processor.prepareToPlay (48000.0, 1024);
    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    // A fixed seed gives the same block sizes on every run.
    juce::Random random (3);

    for (int block = 0; block < 200; ++block)
    {
        const int n = 1 + random.nextInt (1024);
        // The fifth argument keeps the existing storage, so shrinking or regrowing up to 1024
        // samples does not reallocate.
        buffer.setSize (2, n, false, false, true);
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 40, (juce::uint8) 100), 0);
        // The note-off key is the note-on key from 33 blocks earlier, so many notes overlap; it
        // lands on the block's last sample.
        midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (block + 7) % 40), n - 1);
        // The sustain pedal alternates between down and up on successive blocks.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 2 ? 0 : 127), 0);
        // Values reach 9950, inside the 14-bit wheel range of 0 to 16383.
        midi.addEvent (juce::MidiMessage::pitchWheel (1, block * 50), 0);

        test::RealtimeGuard guard;
        processor.processBlock (buffer, midi);
        ASSERT_EQ (guard.getAllocations(), 0) << "block " << block;
    }
}

TEST (EngineBusy, ReleasingResourcesWaitsForTheRunningBlock)
{
    GlissaroAudioProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    auto& engine = processor.getEngine();
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);
    ASSERT_EQ (engine.getVoiceManager().getNumSoundingVoices(), 1);

    // A block is in flight on the "audio thread" (this one) while the host
    // releases resources from another.
    ASSERT_TRUE (engine.busy.enterBlock());
    std::atomic<bool> released { false };
    std::thread host ([&] { processor.releaseResources(); released.store (true); });

    bool sawBusy = false;
    // Polls for up to about 2 s, stopping early once busy is seen or the release has already
    // finished.
    for (int i = 0; i < 2000 && ! sawBusy && ! released.load(); ++i)
    {
        sawBusy = engine.busy.isBusy();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    EXPECT_TRUE (sawBusy) << "the voices were stopped without the busy guard";
    // However long the block takes (a busy machine may keep its thread from
    // running for seconds), nothing changes under it.
    for (int i = 0; i < 2500 && sawBusy && ! released.load(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    EXPECT_FALSE (released.load()) << "released beside a running block";
    // If busy was never seen, the release ran unguarded and stopped the voice, so zero voices is
    // expected instead.
    EXPECT_EQ (engine.getVoiceManager().getNumSoundingVoices(), sawBusy ? 1 : 0) << "stopped under a running block";
    // Closing the block lets the waiting release go ahead.
    engine.busy.exitBlock();
    host.join();
    EXPECT_EQ (engine.getVoiceManager().getNumSoundingVoices(), 0);
    EXPECT_FALSE (engine.busy.isBusy());
}

TEST (EngineBusy, ReconfiguringWhileAudioRunsLosesNoNoteOff)
{
    // The message thread keeps reconfiguring while the audio thread plays
    // notes; every note must end released, so no note sticks.
    GlissaroAudioProcessor processor;
    processor.prepareToPlay (44100.0, 128);
    auto& engine = processor.getEngine();
    std::atomic<bool> running { true };

    std::thread messageThread ([&]
    {
        int n = 1;
        while (running.load())
        {
            engine.setNumVoices (n);
            // Cycles the voice count through 1 to 8; 8 % 8 + 1 wraps back to 1.
            n = n % 8 + 1;
            {
                // Holding the busy guard, even briefly, makes some audio blocks take the busy
                // path.
                ScopedBusy busy (engine.busy);
                std::this_thread::yield();
            }
        }
    });

    // The editor's pitch-bend slider and on-screen keyboard act from the
    // message thread too: the wheel through the MIDI handler, the keys
    // through the keyboard state that the audio callback reads.
    std::thread editorThread ([&]
    {
        int value = 0;
        while (running.load())
        {
            engine.handleMidiMessage (juce::MidiMessage::pitchWheel (1, value));
            // A step of 97 sweeps the 14-bit wheel range, 0 to 16383.
            value = (value + 97) % 16384;
            engine.keyboardState.noteOn (2, 90, 0.5f);
            engine.keyboardState.noteOff (2, 90, 0.0f);
        }
    });

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    midi.ensureSize (512);
    int block = 0;
    // Ends as soon as the busy path was taken often enough; the bound only
    // stops a run that never gets there, far above what that takes when busy.
    const auto deadline = juce::Time::getMillisecondCounter() + 120000;
    // At least 3000 blocks run; after that the loop goes on until 50 blocks were left out of
    // hostBlockCount, the count used here as the measure of the busy path, or the 120 s deadline
    // passes.
    for (; block < 3000 || (block - engine.hostBlockCount.load() < 50 && juce::Time::getMillisecondCounter() < deadline); ++block)
    {
        midi.clear();
        const int key = 36 + block % 48;
        midi.addEvent (juce::MidiMessage::noteOn (1 + block % 3, key, (juce::uint8) 100), 0);
        // Each note starts and ends inside the same block, with the note-off at sample 64.
        midi.addEvent (juce::MidiMessage::noteOff (1 + block % 3, key), 64);
        processor.processBlock (buffer, midi);
    }
    running.store (false);
    messageThread.join();
    editorThread.join();
    EXPECT_GE (block - engine.hostBlockCount.load(), 50) << "the busy path was hardly exercised";

    midi.clear();
    // One empty block after the threads stop drains anything that was still held.
    processor.processBlock (buffer, midi);
    // All 16 channels and 128 keys are checked, which also covers the editor thread's key 90 on
    // channel 2.
    for (int ch = 1; ch <= 16; ++ch)
        for (int key = 0; key < 128; ++key)
            ASSERT_FALSE (engine.keyboardState.isNoteOn (ch, key)) << ch << ":" << key;
    EXPECT_FALSE (engine.busy.isBusy());
}

TEST (EngineRender, MainVolumeScalesTheMixAfterItsRamp)
{
    auto renderLevel = [] (float volumeDb)
    {
        GlissaroAudioProcessor processor;
        processor.prepareToPlay (44100.0, 64);
        // Each level comes from a fresh processor, so the two renders share no ramp state.
        processor.getEngine().setValue (4, volumeDb, 0); // "Main Volume"
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
        double sum = 0.0;
        // 200 blocks of 64 are 12800 samples, about 290 ms at 44.1 kHz; block 104 starts at sample
        // 6656, about 151 ms.
        for (int block = 0; block < 200; ++block) // 290 ms; measure after 150 ms
        {
            processor.processBlock (buffer, midi);
            midi.clear();
            if (block >= 104)
                for (int i = 0; i < 64; ++i)
                    sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
        }
        // The RMS is taken over the 96 measured blocks of 64 samples.
        return std::sqrt (sum / (96.0 * 64.0));
    };

    const double full = renderLevel (0.0f);
    const double quiet = renderLevel (-20.0f);
    ASSERT_GT (full, 0.01);
    // -20 dB should scale the RMS by 0.1, with 0.1 dB of tolerance.
    EXPECT_NEAR (20.0 * std::log10 (quiet / full), -20.0, 0.1);
}
