/*
 * Tests voice allocation in the voice manager of an engine that runs on a manual clock. The cases
 * cover round-robin slot choice, stealing with a pending cross-fade, restarting a releasing voice,
 * dropped notes, sustain-pedal release, voice-count changes and stopping. The fixture sends note
 * and pedal messages through the engine's MIDI handler, so the keyboard state and the voice
 * manager both see them. It renders 64-sample blocks between steps so that pending cross-fades
 * clear. Snapshots of every allocated voice let a test prove that a failed start changed nothing.
 */
#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/voices/VoiceManager.h"
#include "platform/MillisecondClock.h"

#include <gtest/gtest.h>
#include <vector>

using namespace talvora;

namespace
{
/** An engine with the given voices and polyphony, driven through its MIDI filter. */
struct VoiceFixture
{
    // Allocates the voices before setting the engine's polyphony; the count test expects polyphony
    // never to exceed the allocated count.
    explicit VoiceFixture (int allocated = 8, int polyphony = 8)
    {
        vm.setMaxVoices (allocated);
        engine.setNumVoices (polyphony);
    }

    // setMaxVoices writes the shared GlobalSettings::maxVoices, which the count test reads back,
    // so each fixture puts 8 back for the tests that follow.
    ~VoiceFixture() { GlobalSettings::maxVoices.store (8); }

    // Marks the key held in the engine's keyboard state and then sends the note-on, on the given
    // channel, as a real key press would.
    void keyDown (int key, int channel = 1)
    {
        engine.keyboardState.noteOn (channel, key, 1.0f);
        engine.handleMidiMessage (juce::MidiMessage::noteOn (channel, key, (juce::uint8) 100));
    }

    void keyUp (int key, int channel = 1)
    {
        engine.keyboardState.noteOff (channel, key, 0.0f);
        engine.handleMidiMessage (juce::MidiMessage::noteOff (channel, key, (juce::uint8) 0));
    }

    void pedal (bool down)
    {
        // Controller 64 is the MIDI sustain pedal, 127 down and 0 up; it is always sent on channel
        // 1, even in the channel-5 pedal cases.
        engine.handleMidiMessage (juce::MidiMessage::controllerEvent (1, 64, down ? 127 : 0));
    }

    /** The slot of the active voice playing the key, or -1. */
    int slotOf (int key) const
    {
        // Only allocated slots with a non-zero active flag count, and the lowest matching slot is
        // returned if two voices play the key.
        for (int i = 0; i < vm.getNumAllocatedVoices(); ++i)
            if (auto* v = vm.getVoice (i); v->active.load() != 0 && v->getKey() == key)
                return i;
        return -1;
    }

    // A pending cross-fade on a voice only clears when a block is rendered, so tests call this to
    // let the next note pick that voice.
    void renderBlock()
    {
        float left[64] = {}, right[64] = {};
        float* channels[2] = { left, right };
        vm.renderVoices (channels, 2, 64);
    }

    ManualClock clock;
    MEngine engine { nullptr, clock };
    VoiceManager& vm = engine.getVoiceManager();
};

// Compares every recorded field, so equal snapshot vectors show that no voice's state moved.
struct VoiceSnapshot
{
    int active, crossfade, slot, key;
    bool releasing;
    bool operator== (const VoiceSnapshot& o) const
    {
        return active == o.active && crossfade == o.crossfade && slot == o.slot && key == o.key
               && releasing == o.releasing;
    }
};

std::vector<VoiceSnapshot> snapshot (const VoiceManager& vm)
{
    std::vector<VoiceSnapshot> result;
    for (int i = 0; i < vm.getNumAllocatedVoices(); ++i)
    {
        auto* v = vm.getVoice (i);
        result.push_back ({ v->active.load(), v->crossfadeBlocks.load(), v->currentSlot, v->getKey(), v->releasing });
    }
    return result;
}
}

TEST (VoiceAllocation, FreeSlotsAreTakenRoundRobinStartingAfterTheLastOne)
{
    VoiceFixture f (8, 8);
    // Allocation starts at the slot after the last one taken. The first note therefore lands in
    // slot 1, and the eighth wraps round to slot 0.
    const int expected[] = { 1, 2, 3, 4, 5, 6, 7, 0 };
    for (int i = 0; i < 8; ++i)
    {
        f.keyDown (48 + i);
        EXPECT_EQ (f.slotOf (48 + i), expected[i]) << "note " << i;
    }
    EXPECT_EQ (f.vm.getNumSoundingVoices(), 8);
}

TEST (VoiceAllocation, TracesForStealingAndRetrigger)
{
    // expectedSlot -1 marks a step that only releases a key. expectedCrossfade 1 marks a voice
    // that was just stolen or restarted and still owes one cross-fade block.
    struct Step { const char* what; int key; bool down; int expectedSlot; int expectedCrossfade; };

    // Polyphony 4: four held notes fill slots 1, 2, 3, 0; the fifth steals the
    // slot after the last one looked at; a releasing key repeated with no free
    // voice restarts its own voice.
    const Step steps[] = {
        { "first", 50, true, 1, 0 },
        { "second", 52, true, 2, 0 },
        { "third", 53, true, 3, 0 },
        { "fourth", 55, true, 0, 0 },
        { "steal", 57, true, 1, 1 },
        { "release 52", 52, false, -1, 0 },
        { "same key releasing", 52, true, 2, 1 },
    };

    // Eight voices are allocated but polyphony is 4, so only slots 0 to 3 take notes and the fifth
    // note has to steal.
    VoiceFixture f (8, 4);
    for (const auto& s : steps)
    {
        if (s.down)
            f.keyDown (s.key);
        else
            f.keyUp (s.key);

        if (s.expectedSlot >= 0)
        {
            EXPECT_EQ (f.slotOf (s.key), s.expectedSlot) << s.what;
            EXPECT_EQ (f.vm.getVoice (s.expectedSlot)->crossfadeBlocks.load(), s.expectedCrossfade) << s.what;
            EXPECT_FALSE (f.vm.getVoice (s.expectedSlot)->releasing) << s.what;
        }
        // Rendering after each step clears the cross-fade left by the step, so the next step is
        // free to pick any of the four voices.
        f.renderBlock();
    }
    // Key 50 held slot 1 until key 57 stole it.
    EXPECT_EQ (f.slotOf (50), -1) << "the stolen note no longer sounds";
    EXPECT_EQ (f.vm.getNumSoundingVoices(), 4);
}

TEST (VoiceAllocation, AVoiceInItsCrossFadeIsNotPickedUntilItsBlockIsRendered)
{
    VoiceFixture f (8, 1);
    f.keyDown (60);
    f.keyDown (62); // steals the only voice: cross-fade pending
    ASSERT_EQ (f.vm.getVoice (0)->crossfadeBlocks.load(), 1);

    // The only voice is still in its cross-fade, so key 64 cannot steal it. The note is dropped
    // and counted, and key 62 keeps the voice.
    const int droppedBefore = f.vm.getDroppedNoteCount();
    f.keyDown (64);
    EXPECT_EQ (f.vm.getDroppedNoteCount(), droppedBefore + 1) << "no voice could be tried";
    EXPECT_EQ (f.vm.getVoice (0)->getKey(), 62);

    // After one rendered block the cross-fade is done, and the same key now takes the voice.
    f.renderBlock();
    EXPECT_EQ (f.vm.getVoice (0)->crossfadeBlocks.load(), 0);
    f.keyDown (64);
    EXPECT_EQ (f.vm.getVoice (0)->getKey(), 64);
}

TEST (VoiceAllocation, AFailedStartLeavesEveryVoiceUntouched)
{
    VoiceFixture f (8, 4);
    for (int key : { 50, 52, 53, 55 })
        f.keyDown (key);
    f.keyUp (53); // one releasing voice, so pass 3 tries it too
    f.renderBlock();

    const auto before = snapshot (f.vm);
    // Key 20's recency rank, which a successful start would overwrite.
    const int rankBefore = f.vm.recency[20].load();

    // Calls noteOn directly, so the keyboard state is untouched and only the voice manager's
    // handling of the failed start is seen.
    f.vm.noteOn (juce::MidiMessage::noteOn (1, 20, (juce::uint8) 100)); // a key without clouds

    EXPECT_EQ (snapshot (f.vm), before);
    EXPECT_EQ (f.vm.recency[20].load(), rankBefore);
    // The dropped count only rises when no voice could be tried at all; here voices were tried and
    // the start still failed, so it stays 0.
    EXPECT_EQ (f.vm.getDroppedNoteCount(), 0) << "voices were tried: no warning";
}

TEST (VoiceAllocation, RecencyRankIsTheRenderedBlockCountAtTheStart)
{
    VoiceFixture f;
    // Before any note, each key's rank is its own number. A note-on replaces it with the engine's
    // rendered block count.
    EXPECT_EQ (f.vm.recency[60].load(), 60) << "key k has rank k at construction";
    f.engine.renderedBlockCount.store (1234);
    f.keyDown (60);
    EXPECT_EQ (f.vm.recency[60].load(), 1234);
}

TEST (VoiceAllocation, PreviousNoteOnIsTheNoteBeforeTheLatest)
{
    VoiceFixture f;
    f.keyDown (60);
    // With no earlier note, the previous note-on is the note itself.
    EXPECT_EQ (f.vm.getPreviousNoteOn().getNoteNumber(), 60) << "the first note glides from itself";
    f.keyDown (64);
    EXPECT_EQ (f.vm.getPreviousNoteOn().getNoteNumber(), 60);
    f.keyDown (67);
    EXPECT_EQ (f.vm.getPreviousNoteOn().getNoteNumber(), 64);
}

TEST (VoiceNoteOff, ReleasesEveryVoiceOnTheKey)
{
    VoiceFixture f (8, 2);
    f.keyDown (60);
    f.keyDown (62);
    f.keyUp (62);
    f.renderBlock();
    // No free voice: the releasing voice on 62 is restarted on 60, so two voices play 60.
    f.keyDown (60);
    int onSixty = 0;
    for (int i = 0; i < 2; ++i)
        onSixty += f.vm.getVoice (i)->getKey() == 60 ? 1 : 0;
    ASSERT_EQ (onSixty, 2);

    // One note-off releases both voices on key 60, not only the newer one.
    f.keyUp (60);
    EXPECT_TRUE (f.vm.getVoice (0)->releasing);
    EXPECT_TRUE (f.vm.getVoice (1)->releasing);
}

TEST (VoiceSustain, PedalCasesAsATable)
{
    struct Case
    {
        const char* name;
        int channel;
        bool keyUpWhilePedalDown;
        bool expectReleasedAtPedalUp;
    };
    const Case cases[] = {
        { "key up under the pedal, channel 1", 1, true, true },
        { "key still held, channel 1", 1, false, false },
        { "key up under the pedal, channel 5", 5, true, true },
        { "key still held, channel 5", 5, false, false },
    };

    for (const auto& c : cases)
    {
        // A fresh fixture for each case. The first note always lands in slot 1, which is why slot
        // 1 is checked.
        VoiceFixture f;
        f.keyDown (60, c.channel);
        f.pedal (true);
        if (c.keyUpWhilePedalDown)
        {
            f.keyUp (60, c.channel);
            EXPECT_FALSE (f.vm.getVoice (1)->releasing) << c.name << ": held back by the pedal";
        }

        // Pedal up releases only the voices whose keys were already lifted; a key still held keeps
        // sounding until its own note-off.
        f.pedal (false);
        EXPECT_EQ (f.vm.getVoice (1)->releasing, c.expectReleasedAtPedalUp) << c.name;

        if (! c.expectReleasedAtPedalUp)
        {
            f.keyUp (60, c.channel);
            EXPECT_TRUE (f.vm.getVoice (1)->releasing) << c.name << ": its own note-off releases it";
        }
    }
}

TEST (VoiceCount, SetMaxVoicesCutsOnlyOnAChange)
{
    VoiceFixture f (8, 8);
    f.keyDown (60);
    f.keyDown (62);

    // Setting the count it already has stops nothing.
    f.vm.setMaxVoices (8);
    EXPECT_EQ (f.vm.getNumSoundingVoices(), 2) << "same count: nothing stopped";

    // Changing the count stops every sounding voice, keeps polyphony within the new count, stores
    // the count globally and leaves the busy flag off.
    f.vm.setMaxVoices (4);
    EXPECT_EQ (f.vm.getNumAllocatedVoices(), 4);
    EXPECT_EQ (f.vm.getNumSoundingVoices(), 0);
    EXPECT_LE (f.vm.polyphony, 4) << "polyphony never addresses unallocated voices";
    EXPECT_EQ (GlobalSettings::maxVoices.load(), 4);
    EXPECT_FALSE (f.engine.busy.isBusy());

    // Eight keys into four voices: only four sound, because polyphony is at most 4.
    for (int key = 48; key < 56; ++key)
        f.keyDown (key);
    EXPECT_EQ (f.vm.getNumSoundingVoices(), 4);

    // 40 asks for more than the limit and is cut down to 16.
    f.vm.setMaxVoices (40);
    EXPECT_EQ (f.vm.getNumAllocatedVoices(), 16) << "clamped";
}

TEST (VoiceCount, StoppingClearsAPendingCrossFade)
{
    VoiceFixture f (8, 1);
    f.keyDown (60);
    f.keyDown (62);
    ASSERT_EQ (f.vm.getVoice (0)->crossfadeBlocks.load(), 1);

    // Stopping clears the pending cross-fade as well, so the next note takes slot 0 without a
    // rendered block in between.
    f.vm.stopVoices (0);
    EXPECT_EQ (f.vm.getNumSoundingVoices(), 0);
    f.keyDown (64);
    EXPECT_EQ (f.slotOf (64), 0) << "the stopped voice is picked again";
}

TEST (VoiceCount, StopVoicesWithACountStopsThatManyInSlotOrder)
{
    VoiceFixture f (8, 8);
    for (int key : { 60, 62, 64 })
        f.keyDown (key); // slots 1, 2, 3
    // Slot 0 is empty, so a count of 2 stops the voices in slots 1 and 2 and spares slot 3.
    f.vm.stopVoices (2);
    EXPECT_EQ (f.slotOf (60), -1);
    EXPECT_EQ (f.slotOf (62), -1);
    EXPECT_EQ (f.slotOf (64), 3);
}

TEST (VoiceKeys, NotesOutsideTheKeyboardRangeFindNoVoice)
{
    VoiceFixture f;
    // One note above the highest key and one below the lowest; neither starts a voice.
    f.vm.noteOn (juce::MidiMessage::noteOn (1, GlobalSettings::highestKey.load() + 1, (juce::uint8) 100));
    f.vm.noteOn (juce::MidiMessage::noteOn (1, GlobalSettings::lowestKey.load() - 1, (juce::uint8) 100));
    EXPECT_EQ (f.vm.getNumSoundingVoices(), 0);
}
