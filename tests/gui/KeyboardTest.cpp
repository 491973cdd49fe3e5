// The keyboard bar and its on-screen keyboard: geometry and drawing, what
// clicks, drags and computer keys play (through the engine's audio path),
// greyed keys, and the wheel, sustain and voice controls.

#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "engine/clouds/MTalvora.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"
#include "engine/voices/VoiceManager.h"
#include "support/EngineCallRecorder.h"
#include "support/MessagePump.h"
#include "support/Mouse.h"
#include "support/Pixels.h"
#include "support/TestWindow.h"
#include "ui/editor/KeyboardComponent.h"
#include "ui/widgets/KeyboardControl.h"
#include "ui/widgets/MLabel.h"
#include "ui/widgets/MLookAndFeel.h"
#include "ui/widgets/PitchBendSlider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace talvora::gui
{
namespace
{
/** What the engine's keyboard state received, as the audio side handed it on. */
struct NoteLog : juce::MidiKeyboardState::Listener
{
    // Each entry is one call as the keyboard state reported it; `on` separates note-ons from
    // note-offs, and velocity is kept as a whole MIDI value so tests can compare it with integers.
    struct Note { bool on; int channel, note; int velocity; };
    std::vector<Note> notes;

    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        // The listener gets velocity as a float and stores it as a rounded 0..127 value, so a note
        // played at 100 comes back as 100 (100/127 × 127).
        notes.push_back ({ true, channel, note, juce::roundToInt (velocity * 127.0f) });
    }
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float) override
    {
        // The release velocity is dropped and stored as 0, so the tests check only direction,
        // channel and note for note-offs.
        notes.push_back ({ false, channel, note, 0 });
    }
};

// Each test gets a fresh processor prepared at 44.1 kHz with 512-sample blocks, and a bar wired to
// that processor's engine, with the log listening on the engine's keyboard state.
struct KeyboardFixture : ::testing::Test
{
    GlissaroAudioProcessor processor;
    // Members are built in declaration order, so `processor` must come before this reference into
    // it.
    MEngine& engine = processor.getEngine();
    MLookAndFeel lookAndFeel;
    KeyboardComponent bar;
    NoteLog log;

    KeyboardFixture()
    {
        // The processor is prepared before any test calls `block()`, which runs `processBlock`
        // with the same 512-sample size.
        processor.prepareToPlay (44100.0, 512);
        // Every bounds and pixel position the tests expect, such as the keyboard area at 98,3 and
        // 786 wide, assumes this 980 by 92 size.
        bar.setSize (980, 92);
        // Both pointers are set before `attach()` is called.
        bar.owner = &bar;
        bar.engine = &engine;
        bar.attach();
        // The listener is removed in the destructor while the processor still exists, because
        // members are destroyed only after the destructor body runs.
        engine.keyboardState.addListener (&log);
        bar.setLookAndFeel (&lookAndFeel);
        pumpPending(); // the wheel centres itself once, asynchronously, when attached
    }

    // The key count and key animation are globals that outlive the fixture, so they are reset here
    // to 49 keys and no animation whatever the test changed.
    ~KeyboardFixture() override
    {
        engine.keyboardState.removeListener (&log);
        // The look-and-feel is detached before the members, including `lookAndFeel`, are
        // destroyed.
        bar.setLookAndFeel (nullptr);
        MEngine::setNumberOfKeys (49);
        GlobalSettings::animateKeys = false;
    }

    // The pointer is dereferenced without a check; it is only used after the constructor has
    // attached the bar.
    KeyboardControl& keys() { return *bar.getKeyboardControl(); }

    /** A point on the key, in the bar, at the fraction of the key's length
        from its top; x inside the part of a white key no black key covers. */
    juce::Point<int> pointOn (int note, float fromTop)
    {
        // The key bounds are relative to the keyboard control, not to the bar.
        const auto key = keys().getKeyBounds (note);
        int x = key.getCentreX();
        // A white key's centre can lie under a neighbouring black key, so each black neighbour,
        // note − 1 or note + 1, is checked. If the centre falls within that neighbour's span, x is
        // moved 2 pixels past the black key's edge, onto the white key's own side.
        if (! juce::MidiMessage::isMidiNoteBlack (note))
            for (int black : { note - 1, note + 1 })
                if (juce::MidiMessage::isMidiNoteBlack (black))
                {
                    const auto other = keys().getKeyBounds (black);
                    if (other.getX() <= x && x < other.getRight())
                        x = black < note ? other.getRight() + 2 : other.getX() - 2;
                }
        // `fromTop` 1.0 on an 89-pixel white key gives 89, which is clamped to 88 so the point
        // stays on the key; the velocity rows below rely on this 88.
        const int y = juce::jmin (key.getBottom() - 1, juce::roundToInt (fromTop * (float) key.getHeight()));
        // Adding the control's position turns the key-local point into bar coordinates, so it can
        // be used for clicks and for sampling the painted bar.
        return keys().getPosition() + juce::Point<int> (x, y);
    }

    /** One audio block: the engine takes what the editor played. */
    void block()
    {
        // The buffer matches the prepared block size. The MIDI buffer stays empty because the
        // notes under test come from the editor through the keyboard state, and the log only fills
        // once this block has run.
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    // A voice counts only while it is sounding, on this key and not releasing, so a released note
    // that still rings reads as not sounding.
    bool soundingOn (int note)
    {
        auto& voices = engine.getVoiceManager();
        // Every allocated slot is scanned, and empty slots are skipped.
        for (int slot = 0; slot < voices.getNumAllocatedVoices(); ++slot)
            if (auto* voice = voices.getVoice (slot))
                if (voice->isSounding() && voice->getKey() == note && ! voice->releasing)
                    return true;
        return false;
    }

    void changeNumberOfKeys (int n)
    {
        // The key count is static, so the change is broadcast through the engine and one
        // message-loop turn delivers it to the bar.
        MEngine::setNumberOfKeys (n);
        engine.sendChangeMessage();
        pumpOneTurn(); // the broadcast has arrived
        // A failed ASSERT here only returns from this helper, not from the calling test. The
        // expected end is 96 for 61 or 88 keys and 84 for any other count.
        ASSERT_EQ (keys().getRangeEnd(), n == 61 || n == 88 ? 96 : 84);
    }
};

// Gives the colour a key shows under the disabled overlay: the overlay colour laid over the plain
// key colour. The pixel checks compare against this value.
juce::Colour veiled (juce::uint32 colour)
{
    return juce::Colour (colour).overlaidWith (juce::Colour (KeyboardControl::disabledOverlayColour));
}
}

TEST_F (KeyboardFixture, KeyRangeAndWidthFollowTheNumberOfKeys)
{
    // For 49 and 25 keys the bar shows 36..83 with 28 white keys; for 61 and 88 it shows 36..95
    // with 35. The area stays 786 wide, so a white key is about 28.07 pixels at 28 keys and about
    // 22.46 at 35.
    struct Row { int numberOfKeys; int rangeEnd; int whiteKeys; int lastVisible; };
    const Row rows[] = { { 49, 84, 28, 83 }, { 25, 84, 28, 83 }, { 61, 96, 35, 95 }, { 88, 96, 35, 95 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.numberOfKeys);
        changeNumberOfKeys (row.numberOfKeys);
        EXPECT_EQ (keys().getBounds(), juce::Rectangle<int> (98, 3, 786, 89));
        EXPECT_EQ (keys().getRangeStart(), 36);
        EXPECT_FLOAT_EQ (keys().getKeyWidth(), 786.0f / (float) row.whiteKeys);
        EXPECT_EQ (keys().getKeyBounds (36).getX(), 0);
        EXPECT_LE (keys().getKeyBounds (row.lastVisible).getRight(), 786) << "the last visible key fits";
        // The key at the range end starts at or beyond the right edge, so it is never drawn.
        EXPECT_GE (keys().getKeyBounds (row.rangeEnd).getX(), 786) << "the top key lies beyond the edge";
        const auto black = keys().getKeyBounds (37);
        EXPECT_EQ (black.getHeight(), 62);
        // With 28 white keys this is round(0.7 × 28.07) = 20 pixels.
        EXPECT_EQ (black.getWidth(), juce::roundToInt (0.7f * keys().getKeyWidth()));
    }
}

TEST_F (KeyboardFixture, KeysOutsideThePlayableRangeAreVeiledButStillSendNotes)
{
    // The visible range still starts at 36, so the keys below 48 and above 72 are on screen but
    // veiled.
    changeNumberOfKeys (25); // playable 48..72
    const auto image = paintComponent (bar);
    saveSnapshot (image, "keyboard-bar-25-keys");

    // At 0.85 of an 89-pixel key, y is 76, below the 62-pixel black keys, so the sample lands on
    // white-key colour.
    auto pixelOf = [&] (int note) { return pointOn (note, 0.85f); };
    struct Row { int note; juce::Colour expected; };
    const Row rows[] = { { 36, veiled (KeyboardControl::whiteKeyColour) },
                         { 47, veiled (KeyboardControl::whiteKeyColour) },
                         { 48, juce::Colour (KeyboardControl::whiteKeyColour) },
                         { 72, juce::Colour (KeyboardControl::whiteKeyColour) },
                         { 74, veiled (KeyboardControl::whiteKeyColour) } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.note);
        // A key is expected to be enabled exactly when its expected colour is the plain, unveiled
        // white.
        EXPECT_EQ (keys().isKeyEnabled (row.note), row.expected == juce::Colour (KeyboardControl::whiteKeyColour));
        EXPECT_TRUE (pixelIs (image, pixelOf (row.note).x, pixelOf (row.note).y, row.expected));
    }
    // Black keys are sampled at half height, where only the black key is drawn.
    const auto blackKey = pointOn (61, 0.5f);
    EXPECT_TRUE (pixelIs (image, blackKey.x, blackKey.y, juce::Colour (KeyboardControl::blackKeyColour)));
    const auto veiledBlack = pointOn (37, 0.5f);
    EXPECT_TRUE (pixelIs (image, veiledBlack.x, veiledBlack.y, veiled (KeyboardControl::blackKeyColour)));

    TestWindow window (bar);
    Mouse mouse (window);
    // The click on the veiled key 36 still yields a note-on and a note-off in the log, which is
    // why two entries are expected.
    mouse.click (pointOn (36, 0.8f));
    block();
    ASSERT_EQ (log.notes.size(), 2u);
    EXPECT_TRUE (log.notes[0].on && log.notes[0].note == 36);
    EXPECT_FALSE (soundingOn (36)) << "the engine's key range drops the note";
}

TEST_F (KeyboardFixture, ClicksPlayWithTheVelocityOfTheirPosition)
{
    TestWindow window (bar);
    Mouse mouse (window);
    // For a white key of 89 pixels, 0.1 gives y = 9 and 9/89 × 127 ≈ 12.8, so velocity 13. For the
    // 62-pixel black key 63, 0.5 gives y = 31.
    struct Row { int note; float fromTop; int velocity; };
    // y / length of the key, as a MIDI velocity; the very top still plays (velocity 1).
    const Row rows[] = { { 64, 0.1f, juce::roundToInt (9.0f / 89.0f * 127.0f) },
                         { 64, 1.0f, juce::roundToInt (88.0f / 89.0f * 127.0f) },
                         { 63, 0.5f, juce::roundToInt (31.0f / 62.0f * 127.0f) },
                         { 60, 0.0f, 1 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.note) + " at " + juce::String (row.fromTop));
        // The log is cleared on every row so that index 0 and index 1 refer to this row's own
        // note-on and note-off.
        log.notes.clear();
        mouse.down (pointOn (row.note, row.fromTop));
        block();
        ASSERT_EQ (log.notes.size(), 1u);
        EXPECT_TRUE (log.notes[0].on);
        EXPECT_EQ (log.notes[0].note, row.note);
        EXPECT_EQ (log.notes[0].velocity, row.velocity);
        EXPECT_TRUE (soundingOn (row.note));

        // Releasing the mouse must both log a note-off and clear the note from the engine's
        // keyboard state on channel 1.
        mouse.up (pointOn (row.note, row.fromTop));
        block();
        ASSERT_EQ (log.notes.size(), 2u);
        EXPECT_FALSE (log.notes[1].on);
        EXPECT_FALSE (engine.keyboardState.isNoteOn (1, row.note));
    }
}

TEST_F (KeyboardFixture, ADragPlaysAGlissandoAndAHeldKeyIsDrawnDown)
{
    TestWindow window (bar);
    Mouse mouse (window);
    mouse.down (pointOn (60, 0.8f));
    // At 0.8 the drag path runs at y = 71, below the black keys, so it passes from 60 straight to
    // 62 and never touches 61.
    mouse.dragTo (pointOn (62, 0.8f));
    block();

    // Within a single block the glissando releases 60 before it starts 62, giving exactly three
    // entries in that order.
    ASSERT_EQ (log.notes.size(), 3u);
    EXPECT_TRUE (log.notes[0].on && log.notes[0].note == 60);
    EXPECT_TRUE (! log.notes[1].on && log.notes[1].note == 60);
    EXPECT_TRUE (log.notes[2].on && log.notes[2].note == 62);
    EXPECT_TRUE (soundingOn (62));

    const auto held = pointOn (62, 0.8f);
    // The drawn-down state changes asynchronously, so the test pumps messages until the key shows
    // down before it paints.
    ASSERT_TRUE (pumpUntil ([&] { return keys().isKeyShownDown (62); }));
    const auto image = paintComponent (bar);
    saveSnapshot (image, "keyboard-bar-key-held");
    // This is the exact value the held key shows with the hover overlay on top of it.
    EXPECT_TRUE (pixelIs (image, held.x, held.y, juce::Colour (0xffe9a347)))
        << "the held key in the key-down colour, under the hover overlay";
    const auto free = pointOn (64, 0.8f);
    EXPECT_TRUE (pixelIs (image, free.x, free.y, juce::Colour (KeyboardControl::whiteKeyColour)));

    mouse.up (pointOn (62, 0.8f));
    block();
    ASSERT_EQ (log.notes.size(), 4u);
    EXPECT_TRUE (! log.notes[3].on && log.notes[3].note == 62);
    EXPECT_FALSE (soundingOn (62));

    // After release the key is still under the mouse, so it is drawn with the hover overlay only,
    // not in the held colour.
    ASSERT_TRUE (pumpUntil ([&] { return ! keys().isKeyShownDown (62); }));
    const auto hovered = juce::Colour (KeyboardControl::whiteKeyColour).overlaidWith (juce::Colour (0x80e9a347));
    EXPECT_TRUE (pixelIs (paintComponent (bar), held.x, held.y, hovered)) << "released, still under the mouse";
}

TEST_F (KeyboardFixture, NotesGoOutOnTheEnginesChannelOrChannelOneForOmni)
{
    TestWindow window (bar);
    Mouse mouse (window);
    // Channel 0 stands for omni and sends on channel 1; channels 7 and 16 go out unchanged.
    for (int channel : { 0, 7, 16 })
    {
        SCOPED_TRACE (channel);
        engine.midiChannel = channel;
        log.notes.clear();
        // Note 67 is clicked at 0.8 on each row, so both logged entries come from that one click.
        mouse.click (pointOn (67, 0.8f));
        block();
        ASSERT_EQ (log.notes.size(), 2u);
        EXPECT_EQ (log.notes[0].channel, channel == 0 ? 1 : channel);
        EXPECT_EQ (log.notes[1].channel, channel == 0 ? 1 : channel);
    }
}

TEST_F (KeyboardFixture, ComputerKeysPlayOnlyInTheStandaloneMapping)
{
    const auto shiftA = juce::KeyPress ('a', juce::ModifierKeys::shiftModifier, 0);
    const auto ctrlJ = juce::KeyPress ('j', juce::ModifierKeys::ctrlModifier, 0);
    juce::KeyPress down;
    auto isDown = [&down] (const juce::KeyPress& key) { return key == down; };

    down = shiftA;
    // With no mapping installed, a held key changes nothing, and `updateKeyNotes` reports false.
    EXPECT_FALSE (keys().updateKeyNotes (isDown)) << "the plug-in maps no computer keys";

    keys().mapComputerKeys();
    struct Row { juce::KeyPress key; int note; };
    // Plain 'a' plays 48 and shift-'a' plays 60, so shift raises the same letter by an octave.
    const Row rows[] = { { juce::KeyPress ('a', {}, 0), 48 }, { shiftA, 60 }, { ctrlJ, 83 },
                         { juce::KeyPress ('w', juce::ModifierKeys::shiftModifier, 0), 61 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.note);
        log.notes.clear();
        down = row.key;
        // `updateKeyNotes` returns true only when the set of held keys changed the notes; calling
        // it again with the same key held returns false and plays nothing more.
        EXPECT_TRUE (keys().updateKeyNotes (isDown));
        EXPECT_FALSE (keys().updateKeyNotes (isDown)) << "a key still down plays once";
        // Focus leaving the keyboard keeps the note on until the key is up.
        keys().focusLost (juce::Component::focusChangedByMouseClick);
        block();
        EXPECT_TRUE (engine.keyboardState.isNoteOn (1, row.note));
        down = {};
        EXPECT_TRUE (keys().updateKeyNotes (isDown));
        block();
        ASSERT_EQ (log.notes.size(), 2u);
        // Notes from computer keys always arrive at full velocity, 127.
        EXPECT_TRUE (log.notes[0].on && log.notes[0].note == row.note && log.notes[0].velocity == 127);
        EXPECT_TRUE (! log.notes[1].on && log.notes[1].note == row.note);
    }
}

TEST_F (KeyboardFixture, AKeyWhoseCloudIsQueuedIsGreyedWhileKeysAnimate)
{
    constexpr int note = 60;
    // The cloud for channel 1 and note 60 must exist in the pool, otherwise setting its job state
    // below would dereference null.
    auto* cloud = engine.getPool().getCloud (1, note);
    ASSERT_NE (cloud, nullptr);
    GlobalSettings::animateKeys = true;
    engine.talvoraActive = true; // as if switched on, without asking for renders

    cloud->jobState = MTalvora::queued;
    // The bar picks up the queued state only after the engine's change broadcast, so the test
    // waits for the key to grey rather than checking at once.
    engine.sendChangeMessage();
    ASSERT_TRUE (pumpUntil ([&] { return ! keys().isKeyEnabled (note); }));
    const auto at = pointOn (note, 0.85f);
    EXPECT_TRUE (pixelIs (paintComponent (bar), at.x, at.y, veiled (KeyboardControl::whiteKeyColour)));
    // Only the key whose cloud is queued is greyed; its neighbour 62 stays enabled.
    EXPECT_TRUE (keys().isKeyEnabled (note + 2));

    cloud->jobState = MTalvora::idle;
    engine.sendChangeMessage();
    ASSERT_TRUE (pumpUntil ([&] { return keys().isKeyEnabled (note); }));

    GlobalSettings::animateKeys = false;
    cloud->jobState = MTalvora::queued;
    engine.sendChangeMessage();
    // Both one turn and all pending messages are delivered before the check, so a refresh that
    // would grey the key has had its chance to run.
    pumpOneTurn();
    pumpPending();
    EXPECT_TRUE (keys().isKeyEnabled (note)) << "without animation queued keys stay playable";
    cloud->jobState = MTalvora::idle;
    engine.talvoraActive = false;
}

TEST_F (KeyboardFixture, BarLayoutAndEndPiecesAreDrawn)
{
    struct Row { juce::Component* child; juce::Rectangle<int> bounds; };
    // These are bar coordinates for the 980 by 92 fixture size; the keyboard area matches the
    // bounds checked for every key count.
    const Row rows[] = { { &bar.getKeyboardArea(), { 98, 3, 786, 89 } },
                         { &bar.getPitchBendSlider(), { 27, 7, 14, 79 } },
                         { &bar.getPitchUpButton(), { 53, 3, 25, 25 } },
                         { &bar.getPitchCentreButton(), { 53, 33, 25, 25 } },
                         { &bar.getPitchDownButton(), { 53, 64, 25, 25 } },
                         { &bar.getSustainButton(), { 916, 61, 30, 30 } },
                         { &bar.getSoundingVoicesLabel(), { 904, 28, 24, 16 } },
                         { &bar.getMaxVoicesLabel(), { 937, 27, 24, 18 } } };
    for (const auto& row : rows)
        EXPECT_EQ (row.child->getBounds(), row.bounds) << row.child->getName();

    const auto image = paintComponent (bar);
    saveSnapshot (image, "keyboard-bar");
    // The end pieces fill their places (opaque art), left and right of the keyboard.
    EXPECT_TRUE (everyPixel (image, { 0, 8, 20, 80 }, [] (juce::Colour c) { return c.getAlpha() >= 249; }, "left piece"));
    EXPECT_TRUE (everyPixel (image, { 966, 8, 14, 80 }, [] (juce::Colour c) { return c.getAlpha() == 255; }, "right piece"));
    // A separator line at each white key's left edge, over the key colour.
    const auto line = juce::Colour (KeyboardControl::whiteKeyColour).overlaidWith (juce::Colour (0x66000000));
    // Note 43 is a white key. At y = 80, below the black keys, its left edge carries the
    // separator, and 3 pixels to the right shows the bare key colour.
    const int x = 98 + keys().getKeyBounds (43).getX();
    EXPECT_TRUE (pixelIs (image, x, 80, line));
    EXPECT_TRUE (pixelIs (image, x + 3, 80, juce::Colour (KeyboardControl::whiteKeyColour)));
}

TEST_F (KeyboardFixture, TheTimerShowsTheEnginesWheelSustainAndVoices)
{
    struct Row { int wheel; bool up, centre, down; };
    // Each of the three extremes lights only its own button; 5000 matches none of them, so no
    // button is lit.
    const Row rows[] = { { 16383, true, false, false }, { 8192, false, true, false },
                         { 0, false, false, true }, { 5000, false, false, false } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.wheel);
        engine.handleMidiMessage (juce::MidiMessage::pitchWheel (1, row.wheel));
        // The bar learns the wheel through its timer, so the test pumps until the slider shows the
        // value before it checks the buttons.
        ASSERT_TRUE (pumpUntil ([&] { return (int) bar.getPitchBendSlider().getValue() == row.wheel; }));
        EXPECT_EQ (bar.getPitchUpButton().getToggleState(), row.up);
        EXPECT_EQ (bar.getPitchCentreButton().getToggleState(), row.centre);
        EXPECT_EQ (bar.getPitchDownButton().getToggleState(), row.down);
    }

    // Controller 64 at 127 turns the sustain button on, and at 0 turns it off again.
    engine.handleMidiMessage (juce::MidiMessage::controllerEvent (1, 64, 127));
    EXPECT_TRUE (pumpUntil ([&] { return bar.getSustainButton().getToggleState(); }));
    engine.handleMidiMessage (juce::MidiMessage::controllerEvent (1, 64, 0));
    EXPECT_TRUE (pumpUntil ([&] { return ! bar.getSustainButton().getToggleState(); }));

    engine.handleMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    engine.handleMidiMessage (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100));
    // Two note-ons sound two voices, and the label shows that count as text.
    EXPECT_TRUE (pumpUntil ([&] { return bar.getSoundingVoicesLabel().getText() == "2"; }));
    EXPECT_EQ (bar.getMaxVoicesLabel().getText(), juce::String (engine.getVoiceManager().polyphony));
}

TEST_F (KeyboardFixture, PitchButtonsJumpTheWheelOnTheEnginesChannel)
{
    engine.midiChannel = 7; // a wheel on any other channel would be filtered out
    TestWindow window (bar);
    struct Row { juce::Button* button; int wheel; };
    const Row rows[] = { { &bar.getPitchUpButton(), 16383 }, { &bar.getPitchDownButton(), 0 },
                         { &bar.getPitchCentreButton(), 8192 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.wheel);
        window.click (row.button->getBounds().getCentre());
        // A button click sets the engine's wheel and the slider right away, without pumping; the
        // three buttons stay exclusive, with only the clicked one lit.
        EXPECT_EQ (engine.pitchWheel.load(), row.wheel);
        EXPECT_EQ ((int) bar.getPitchBendSlider().getValue(), row.wheel);
        for (auto* button : { &bar.getPitchUpButton(), &bar.getPitchCentreButton(), &bar.getPitchDownButton() })
            EXPECT_EQ (button->getToggleState(), button == row.button);
    }

    // A second click turns the lit button off and still sends its value.
    engine.handleMidiMessage (juce::MidiMessage::pitchWheel (7, 100));
    // The centre button is lit without a notification while the wheel sits at 100, so the click
    // below must switch it off and still send 8192.
    bar.getPitchCentreButton().setToggleState (true, juce::dontSendNotification);
    window.click (bar.getPitchCentreButton().getBounds().getCentre());
    EXPECT_FALSE (bar.getPitchCentreButton().getToggleState());
    EXPECT_EQ (engine.pitchWheel.load(), 8192);
}

TEST_F (KeyboardFixture, SustainButtonWritesThePedal)
{
    EngineCallRecorder calls (engine);
    TestWindow window (bar);
    window.click (bar.getSustainButton().getBounds().getCentre());
    window.click (bar.getSustainButton().getBounds().getCentre());
    // Each click on the sustain button records one call: the first sets the value to 1, the second
    // back to 0.
    EXPECT_EQ (calls.getCalls(), juce::StringArray ({ "set 103 1.000 0", "set 103 0.000 0" }));
}

TEST_F (KeyboardFixture, TypedVoiceCountsAreLimitedAndTheTimerLeavesTheEditorAlone)
{
    auto& label = bar.getMaxVoicesLabel();
    auto type = [&] (const juce::String& text)
    {
        label.showEditor();
        ASSERT_NE (label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setText (text, false);
        label.hideEditor (false);
        pumpPending();
    };
    // The highest count that can be typed is the smallest of 16, the global voice limit and the
    // allocated voices; "40" is clamped to it.
    const int most = juce::jmin (16, GlobalSettings::maxVoices.load(), engine.getVoiceManager().getNumAllocatedVoices());
    // Text that is no number ("abc", an empty box, "2voices") keeps the count
    // the bar had, as Escape does, and the box shows it again.
    struct Row { const char* text; int polyphony; };
    // "0" is raised to 1 and " 2 " is read as 2 despite the spaces. Text with letters or only a
    // sign, such as "x5" or "-", keeps the previous count.
    const Row rows[] = { { "3", 3 }, { "0", 1 }, { "5", 5 }, { "abc", 5 }, { "", 5 }, { "x5", 5 },
                         { "40", most }, { "2voices", most }, { " 2 ", 2 }, { "-", 2 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String ("typed \"") + row.text + "\"");
        const int before = engine.getVoiceManager().polyphony;
        type (row.text);
        EXPECT_EQ (engine.getVoiceManager().polyphony, row.polyphony);
        // Only rows that leave the count unchanged check that the label shows the previous value
        // again.
        if (row.polyphony == before)
        {
            EXPECT_EQ (label.getText(), juce::String (before));
        }
    }

    label.showEditor();
    label.getCurrentTextEditor()->setText ("7", false);
    // `update()` is called directly, in place of a timer tick, while the editor is open.
    bar.update();
    EXPECT_EQ (label.getCurrentTextEditor()->getText(), "7") << "the timer does not overwrite what is typed";
    // Passing true discards the typed 7, so it is not applied to the voice count.
    label.hideEditor (true);
}

TEST (KeyboardWhilePlaying, EditorsCloseWhileTheAudioThreadPlaysNotesIntoTheKeyboardState)
{
    // The audio thread tells the keyboard of every note it plays, also while an
    // editor is being deleted; ThreadSanitizer reports any call that reaches a
    // keyboard already half torn down.
    GlissaroAudioProcessor processor;
    // The block size matches the 64-sample buffer the audio thread processes below.
    processor.prepareToPlay (44100.0, 64);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        // Blocks alternate a note-on and a note-off for 60 on channel 1, so every block sends one
        // note event through the keyboard state.
        for (int n = 0; ! stop.load(); ++n)
        {
            midi.clear();
            midi.addEvent (n % 2 == 0 ? juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)
                                      : juce::MidiMessage::noteOff (1, 60), 0);
            buffer.clear();
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    });

    for (int round = 0; round < 8; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        const int seen = blocks.load();
        // Waiting for more than four further blocks keeps each editor alive while the audio thread
        // runs. EXPECT is used rather than ASSERT so that a failed wait still deletes the editor
        // and reaches the join; leaving the test with the thread still joinable would terminate
        // the program.
        EXPECT_TRUE (pumpUntil ([&] { return blocks.load() > seen + 4; }));
        editor.reset();
    }
    // The thread captures `processor` by reference, so it must be stopped and joined before the
    // processor goes out of scope.
    stop.store (true);
    audio.join();
}
}
