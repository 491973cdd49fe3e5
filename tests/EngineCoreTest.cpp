#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "engine/MTalvoraPool.h"
#include "engine/PendingMidiQueue.h"
#include "engine/VoiceManager.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace talvora;

TEST (EngineTimer, FullRenderExactlyOnceAfterASecondOfQuiet)
{
    for (uint32_t start : { 0u, 5000u, 0xffffff00u }) // including the counter's wrap
    {
        ManualClock clock;
        clock.set (start);
        MEngine engine (nullptr, clock);
        engine.lfoSync.store (true);
        engine.checkHostTempo (130.0); // a cloud-affecting change stamps the time
        ASSERT_NE (engine.renderStamp.load(), 0u);

        const int before = engine.getPool().getFullRenderRequestCount();
        int firstRenderAt = -1;
        for (int tick = 1; tick <= 60; ++tick)
        {
            clock.advance (40);
            engine.timerTick();
            if (firstRenderAt < 0 && engine.getPool().getFullRenderRequestCount() > before)
                firstRenderAt = tick * 40;
        }
        EXPECT_EQ (firstRenderAt, 1040) << "start " << start;
        EXPECT_EQ (engine.getPool().getFullRenderRequestCount() - before, 1);
        EXPECT_EQ (engine.renderStamp.load(), 0u);
    }
}

TEST (EngineTempo, OnlyAChangedFiniteTempoWithSyncCounts)
{
    ManualClock clock;
    MEngine engine (nullptr, clock);
    auto requests = [&] { return engine.getPool().getContinuousRenderRequestCount(); };

    engine.checkHostTempo (140.0); // sync off: nothing
    EXPECT_EQ (engine.bpm.load(), 120.0f);
    EXPECT_EQ (requests(), 0);

    engine.lfoSync.store (true);
    for (double bad : { 0.0, -10.0, std::nan (""), HUGE_VAL })
        engine.checkHostTempo (bad);
    EXPECT_EQ (requests(), 0);

    engine.checkHostTempo (120.0); // unchanged
    EXPECT_EQ (requests(), 0);
    engine.checkHostTempo (121.0);
    engine.checkHostTempo (121.0);
    engine.checkHostTempo (122.0);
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
    queue.push (juce::MidiMessage::pitchWheel (1, 100), 20);

    juce::StringArray seen;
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

TEST (PendingMidi, FullQueueMakesRoomByDroppingNoteOnsNotNoteOffs)
{
    PendingMidiQueue queue;
    for (int i = 0; i < PendingMidiQueue::capacity; ++i)
        queue.push (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 100), 0);
    queue.push (juce::MidiMessage::noteOff (1, 0), 0);

    int noteOffs = 0, noteOns = 0;
    queue.drain (0, [&] (const juce::MidiMessage& m)
    {
        noteOffs += m.isNoteOff() ? 1 : 0;
        noteOns += m.isNoteOn() ? 1 : 0;
    });
    // The oldest note-on made room; the note-off is kept (a later note-on on
    // the same key is sounding and must be released).
    EXPECT_EQ (noteOns, PendingMidiQueue::capacity - 1);
    EXPECT_EQ (noteOffs, 1);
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

    auto& parameters = processor.getParameters();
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
    processor.setStateInformation (junk, (int) sizeof (junk));
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (junk, 3);
    EXPECT_FALSE (processor.getEngine().busy.isBusy());
}

TEST (Processor, BypassHandlesMidiButRendersNothing)
{
    GlissaroAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    auto& engine = processor.getEngine();
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.applyGain (0.0f);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.3f, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 10);

    processor.processBlockBypassed (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    EXPECT_EQ (engine.outputLevel[0].load(), 0.0f);
    EXPECT_TRUE (engine.keyboardState.isNoteOn (1, 60));
    EXPECT_EQ (engine.getVoiceManager().getLatestNoteOn().getNoteNumber(), 60);
    EXPECT_TRUE (midi.isEmpty());
}

TEST (Processor, MetersTheLastHostBlock)
{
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
    EXPECT_EQ (processor.getEngine().outputLevel[0].load(), 0.0f);
}

TEST (Processor, AudioThreadAllocatesNothing)
{
    GlissaroAudioProcessor processor;
    processor.prepareToPlay (48000.0, 1024);
    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    juce::Random random (3);

    for (int block = 0; block < 200; ++block)
    {
        const int n = 1 + random.nextInt (1024);
        buffer.setSize (2, n, false, false, true);
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 40, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (block + 7) % 40), n - 1);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 2 ? 0 : 127), 0);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, block * 50), 0);

        test::RealtimeGuard guard;
        processor.processBlock (buffer, midi);
        ASSERT_EQ (guard.getAllocations(), 0) << "block " << block;
    }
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
            n = n % 8 + 1;
            {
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
    for (; block < 3000 || (block - engine.hostBlockCount.load() < 50 && juce::Time::getMillisecondCounter() < deadline); ++block)
    {
        midi.clear();
        const int key = 36 + block % 48;
        midi.addEvent (juce::MidiMessage::noteOn (1 + block % 3, key, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1 + block % 3, key), 64);
        processor.processBlock (buffer, midi);
    }
    running.store (false);
    messageThread.join();
    editorThread.join();
    EXPECT_GE (block - engine.hostBlockCount.load(), 50) << "the busy path was hardly exercised";

    midi.clear();
    processor.processBlock (buffer, midi);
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
        processor.getEngine().setValue (4, volumeDb, 0); // "Main Volume"
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
        double sum = 0.0;
        for (int block = 0; block < 200; ++block) // 290 ms; measure after 150 ms
        {
            processor.processBlock (buffer, midi);
            midi.clear();
            if (block >= 104)
                for (int i = 0; i < 64; ++i)
                    sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
        }
        return std::sqrt (sum / (96.0 * 64.0));
    };

    const double full = renderLevel (0.0f);
    const double quiet = renderLevel (-20.0f);
    ASSERT_GT (full, 0.01);
    EXPECT_NEAR (20.0 * std::log10 (quiet / full), -20.0, 0.1);
}
