// The parameter label (vertical drags write the engine, clicks still edit)
// and the pitch wheel (what it sends, on which channel, and when).

#include "engine/GlissaroAudioProcessor.h"
#include "engine/parameters/ParameterId.h"
#include "engine/parameters/UnitCurve.h"
#include "support/GestureRecorder.h"
#include "support/MessagePump.h"
#include "support/Mouse.h"
#include "support/TestWindow.h"
#include "ui/widgets/MLabel.h"
#include "ui/widgets/PitchBendSlider.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
/** A panel holding one label, counting the updates the label asks of it. */
struct Panel : juce::Component, EngineBase
{
    // The panel is 120 by 400 and the label covers x 20 to 80 and y 280 to 300, so the press
    // points the tests use, such as (50, 290) and (30, 290), land on the label.
    Panel()
    {
        setSize (120, 400);
        label.setBounds (20, 280, 60, 20);
        addAndMakeVisible (label);
    }
    // Each call the label makes to its owner is counted; the drag test compares the count before
    // and after a gesture to see how many refreshes each new mouse position asked for.
    void update() override { ++updates; }

    MLabel label { "new label", "0" };
    int updates = 0;
};

struct LabelFixture : ::testing::Test
{
    GlissaroAudioProcessor processor;
    MEngine& engine = processor.getEngine();
    Panel panel;

    // The parameter id and both the owner and engine pointers are set before attach() runs, so
    // attaching happens with the label fully wired to this panel and this engine.
    void bind (int id)
    {
        panel.label.parameterId = id;
        panel.owner = &panel;
        panel.engine = &engine;
        panel.attach();
    }

    // Maps the engine's raw value on index 0 into 0..1 through the slot's minimum, maximum and
    // curve; for resonance (0..100, linear) a value of 50 gives 0.5.
    double normalised (int id)
    {
        const auto* slot = engine.getParameterSlot (id);
        return normaliseValue (slot->minimum, slot->maximum, slot->curve, engine.getValue (id, 0));
    }
};
}

TEST_F (LabelFixture, VerticalDragsMoveTheValue250PixelsForTheWholeRange)
{
    struct Row { int dy; double expected; int parentUpdates; };
    // With 250 pixels for the whole range, an upward drag of 100 adds 0.4 to the starting 0.5,
    // giving 0.9; 200 up would give 1.3 and is held at 1.0; 150 down would give -0.1 and is held
    // at 0.0. Two updates come from the two new positions; with dy 0 only the final sideways point
    // is new, so one update.
    const Row rows[] = { { -100, 0.9, 2 }, { -200, 1.0, 2 }, { 150, 0.0, 2 }, { 0, 0.5, 1 } };
    bind (ParameterId::vcfResonance); // 0..100 %, linear
    TestWindow window (panel);
    Mouse mouse (window);
    const juce::Point<int> start (50, 290);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.dy);
        // The value is reset to the middle before every row, so each row's expectation is measured
        // from 0.5.
        engine.setValue (ParameterId::vcfResonance, 50.0f, 0);
        const int updatesBefore = panel.updates;

        mouse.down (start);
        mouse.dragTo (start + juce::Point<int> (0, row.dy / 2));
        mouse.dragTo (start + juce::Point<int> (0, row.dy / 2)); // the same position again: nothing
        mouse.dragTo (start + juce::Point<int> (30, row.dy));    // sideways plays no part
        mouse.up (start + juce::Point<int> (30, row.dy));

        EXPECT_NEAR (normalised (ParameterId::vcfResonance), row.expected, 1.0e-6);
        // The label shows the engine value as text, the normalised value times 100, so 0.9 shows
        // as "90".
        EXPECT_EQ (panel.label.getText(), juce::String (row.expected * 100.0));
        EXPECT_EQ (panel.updates - updatesBefore, row.parentUpdates) << "the parent refreshes after each new position";
    }
}

TEST_F (LabelFixture, SidewaysDragAndIdsWithoutSlotWriteNothing)
{
    // Resonance gets a purely sideways drag; lfoSync, which has no parameter slot here, gets a
    // vertical drag of 90 pixels upward. Neither may open a gesture or change the resonance value.
    for (const int id : { (int) ParameterId::vcfResonance, (int) ParameterId::lfoSync })
    {
        SCOPED_TRACE (id);
        bind (id);
        engine.setValue (ParameterId::vcfResonance, 50.0f, 0);
        GestureRecorder recorder (processor);
        TestWindow window (panel);
        Mouse mouse (window);
        mouse.down ({ 30, 290 });
        // For resonance the pointer moves only along x, for lfoSync only along y.
        mouse.dragTo (id == ParameterId::vcfResonance ? juce::Point<int> (90, 290) : juce::Point<int> (30, 200));
        mouse.up ({ 30, 290 });
        EXPECT_TRUE (recorder.heard.isEmpty()) << recorder.heard.joinIntoString ("|");
        EXPECT_FLOAT_EQ (engine.getValue (ParameterId::vcfResonance, 0), 50.0f);
    }
}

TEST_F (LabelFixture, EachMoveIsOneNotifyingWriteWithoutAnOpenGesture)
{
    bind (ParameterId::vcfResonance);
    engine.setValue (ParameterId::vcfResonance, 50.0f, 0);
    // The slot's index is its offset from slot 0 in the engine's slot storage; the recorder
    // reports gestures by that index.
    const juce::String slot (engine.getParameterSlot (ParameterId::vcfResonance) - &engine.getSlot (0));
    TestWindow window (panel);
    Mouse mouse (window);
    GestureRecorder recorder (processor);

    mouse.down ({ 50, 290 });
    mouse.dragTo ({ 50, 280 });
    mouse.dragTo ({ 50, 270 });
    mouse.up ({ 50, 270 });

    // Each 10-pixel move adds 10/250 = 0.04, so the two moves write 0.54 and then 0.58, and each
    // write is wrapped in its own begin and end rather than one gesture spanning the drag.
    EXPECT_EQ (recorder.heard.joinIntoString ("|"),
               "begin " + slot + "|value " + slot + "=0.540|end " + slot + "|begin " + slot + "|value " + slot
                   + "=0.580|end " + slot);
}

TEST_F (LabelFixture, ClickStillOpensTheEditorOfASingleClickLabel)
{
    engine.setValue (ParameterId::vcfResonance, 50.0f, 0);
    bind (ParameterId::vcfResonance);
    // Makes the label editable on a single click, so the click below is what opens the editor.
    panel.label.setEditable (true);
    TestWindow window (panel);
    Mouse mouse (window);
    EXPECT_EQ (panel.label.getText(), "50");

    mouse.click ({ 50, 290 });
    EXPECT_TRUE (panel.label.isBeingEdited());

    engine.sendSynchronousChangeMessage();
    EXPECT_TRUE (panel.label.isBeingEdited()) << "a broadcast does not overwrite what the user types";
    // Closes the editor and discards whatever it holds, so the drag that follows starts with no
    // editor open.
    panel.label.hideEditor (true);

    mouse.down ({ 50, 290 });
    mouse.dragTo ({ 50, 250 });
    mouse.up ({ 50, 250 });
    EXPECT_FALSE (panel.label.isBeingEdited()) << "a drag is no click";
}

TEST (PitchWheel, MessageGoesOnTheEngineChannelOrChannelOneForOmni)
{
    struct Row { int engineChannel, messageChannel; };
    // Engine channel 0 stands for omni and is sent on channel 1; channels 5 and 16 pass through
    // unchanged, and so does the wheel value.
    for (const auto& row : { Row { 0, 1 }, Row { 5, 5 }, Row { 16, 16 } })
    {
        const auto message = makePitchWheelMessage (row.engineChannel, 12000);
        EXPECT_TRUE (message.isPitchWheel());
        EXPECT_EQ (message.getChannel(), row.messageChannel);
        EXPECT_EQ (message.getPitchWheelValue(), 12000);
    }
}

struct WheelFixture : ::testing::Test
{
    GlissaroAudioProcessor processor;
    MEngine& engine = processor.getEngine();
    PitchBendSlider wheel;

    WheelFixture()
    {
        // 0..16383 is the 14-bit pitch wheel range; 8192 is its centre, which the tests expect
        // after attaching and after release.
        wheel.setRange (0.0, 16383.0);
        wheel.setSliderStyle (juce::Slider::LinearVertical);
        wheel.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        wheel.setSize (14, 79);
        wheel.engine = &engine;
    }
};

TEST_F (WheelFixture, OnlyTheFirstAttachCentresTheWheelAndSends)
{
    engine.pitchWheel = 100;
    wheel.attach();
    // Right after attach() the engine still holds the planted 100; the centre value only arrives
    // once the message loop runs.
    EXPECT_EQ (engine.pitchWheel.load(), 100) << "the centring arrives asynchronously";
    pumpUntil ([&] { return engine.pitchWheel.load() == 8192; });
    EXPECT_EQ (engine.pitchWheel.load(), 8192);

    engine.pitchWheel = 100;
    wheel.attach();
    // One turn of the loop is enough to deliver anything a second attach() might have posted; the
    // engine must still read 100, so the centring happens only the first time.
    pumpOneTurn();
    EXPECT_EQ (engine.pitchWheel.load(), 100);

    // Halves round to even.
    for (const auto& [position, sent] : { std::pair { 8192.5, 8192 }, { 8193.5, 8194 }, { 16383.0, 16383 } })
    {
        // A synchronous notification makes the slider send at once, so the engine can be checked
        // on the next line: 8192.5 goes to 8192 and 8193.5 to 8194, both to the even neighbour,
        // and the top of the range sends 16383.
        wheel.setValue (position, juce::sendNotificationSync);
        EXPECT_EQ (engine.pitchWheel.load(), sent);
    }
}

TEST_F (WheelFixture, DragSendsOnTheEngineChannelAndReleaseSendsTheCentre)
{
    // The engine listens on channel 5 here, so the wheel's message has to be sent on channel 5 for
    // the engine's wheel value to change.
    engine.midiChannel = 5; // a message on another channel would not reach the wheel field
    wheel.attach();
    pumpUntil ([&] { return engine.pitchWheel.load() == 8192; });
    TestWindow window (wheel);
    Mouse mouse (window);

    mouse.down ({ 7, 40 });
    // The pointer ends 30 pixels above the 79-pixel-tall wheel, past its top, so the value sent is
    // the range maximum, 16383.
    mouse.dragTo ({ 7, -30 });
    EXPECT_EQ (engine.pitchWheel.load(), 16383);
    mouse.up ({ 7, -30 });
    // Release returns the wheel to the centre asynchronously; both the engine and the slider's own
    // value must end at 8192.
    EXPECT_TRUE (pumpUntil ([&] { return engine.pitchWheel.load() == 8192; }));
    EXPECT_EQ (wheel.getValue(), 8192.0);
}
}
