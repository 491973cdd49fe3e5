// The rotary knob: strips by style, frames as painted, value text and entry,
// snapping, what drags and clicks send to the engine and the host, and the
// MIDI-learn menu.

#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "engine/parameters/ParameterId.h"
#include "engine/parameters/UnitCurve.h"
#include "platform/DialogService.h"
#include "support/EngineCallRecorder.h"
#include "support/GestureRecorder.h"
#include "support/MessagePump.h"
#include "support/Mouse.h"
#include "support/Pixels.h"
#include "support/TestWindow.h"
#include "ui/editor/GlissaroAudioProcessorEditor.h"
#include "ui/widgets/MLookAndFeel.h"
#include "ui/widgets/MPopupMenu.h"
#include "ui/widgets/RotaryKnob.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace talvora::gui
{
namespace
{
// Looks up an embedded resource by its generated name and decodes it into an image. The knob
// strips used below are read this way.
juce::Image strip (const char* name)
{
    int size = 0;
    // getNamedResource fills size with the resource's byte count, and getEmbeddedImage needs that
    // count to decode the data.
    const char* data = BinaryData::getNamedResource (name, size);
    return getEmbeddedImage (data, size);
}

/** The knob's pixels equal the strip's frame, shifted by dx, wherever both exist. */
::testing::AssertionResult showsFrame (const juce::Image& knob, const juce::Image& film, int frame, int dx)
{
    // Strip frames are 40 rows tall and stacked vertically, so frame n starts at row n × 40. Only
    // columns where knob and strip overlap are compared, knob x = strip x + dx. For example, with
    // dx 6 on a 52-wide knob, knob columns 6..43 are checked against strip columns 0..37. With dx
    // −1 on a 38-wide knob, knob columns 0..36 are checked against strip columns 1..37.
    for (int y = 0; y < 40; ++y)
        for (int x = juce::jmax (0, dx); x < juce::jmin (knob.getWidth(), 38 + dx); ++x)
            if (knob.getPixelAt (x, y) != film.getPixelAt (x - dx, frame * 40 + y))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs from frame " << frame;
    // Every overlapping pixel matched. This also holds when the overlap is empty, for instance a
    // knob no wider than dx.
    return ::testing::AssertionSuccess();
}

// Members are built in declaration order, so getEngine runs on an already constructed processor.
// They are destroyed in reverse, so the knob goes before the engine it points at.
struct KnobFixture : ::testing::Test
{
    GlissaroAudioProcessor processor;
    MEngine& engine = processor.getEngine();
    RotaryKnob knob { "Red" };

    // The 52 × 54 size puts column 26 at the knob's centre, which is where the mouse tests press.
    KnobFixture()
    {
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setSize (52, 54);
    }

    // Runs before the members are destroyed. Menus left open are dismissed and their queued
    // messages pumped while knob and engine still exist. The dialog service is then cleared so a
    // scripted one does not outlive the test.
    ~KnobFixture() override
    {
        MPopupMenu::dismissAllActiveMenus();
        pumpPending();
        DialogService::set (nullptr);
    }

    // The same knob is rebound many times within one test. Each call overwrites the id, sub-index,
    // owner and engine, then attaches again, with the knob acting as its own owner.
    void bind (int id, int subIndex = 0)
    {
        knob.parameterId = id;
        knob.subIndex = subIndex;
        knob.owner = &knob;
        knob.engine = &engine;
        knob.attach();
    }

    // Converts a value in the parameter's own units into the knob's normalised position, using the
    // slot's range and curve. The id must have a slot, because the pointer is dereferenced
    // unchecked.
    double normalised (int id, double value)
    {
        const auto* slot = engine.getParameterSlot (id);
        return normaliseValue (slot->minimum, slot->maximum, slot->curve, value);
    }

    // The slot index as text, matching the "begin N" and "end N" entries the host gesture recorder
    // writes.
    juce::String slotOf (int id) { return juce::String (engine.getSlotIndex (id)); }
};

/** The knob's value box. */
juce::Label* valueBoxOf (juce::Slider& knob)
{
    // Returns the first Label child, or nullptr when the slider has no text box.
    for (auto* child : knob.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            return box;
    return nullptr;
}

/** Types into a knob's value box as a user does: the box's editor opens,
    takes the text and closes with Return. */
void typeInto (juce::Slider& knob, const juce::String& text)
{
    // An ASSERT here only returns from this helper. The calling test carries on, but the failure
    // is still recorded.
    auto* box = valueBoxOf (knob);
    ASSERT_NE (box, nullptr);
    box->showEditor();
    ASSERT_NE (box->getCurrentTextEditor(), nullptr);
    // The text is set without a change message. hideEditor(false) keeps the edited text and
    // commits it, as Return does.
    box->getCurrentTextEditor()->setText (text, false);
    box->hideEditor (false);
}

// Depth-first recursion into every child, including found knobs, so knobs nested at any depth are
// collected in tree order.
void findKnobs (juce::Component& parent, juce::Array<RotaryKnob*>& knobs)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* knob = dynamic_cast<RotaryKnob*> (child))
            knobs.add (knob);
        findKnobs (*child, knobs);
    }
}
}

// Style names match exactly and case-sensitively. "black", "Red " with its trailing space, and the
// empty name all fall back to the disabled strip.
TEST (RotaryKnobStyles, NamesPickStripsExactly)
{
    struct Row { const char* style; const char* strip; };
    const Row rows[] = { { "Black", "dial_black_png" },   { "black", "dial_disabled_png" },
                         { "GrayPan", "dial_gray_pan_png" }, { "Env2", "dial_env2_png" },
                         { "Red ", "dial_disabled_png" },    { "", "dial_disabled_png" } };
    for (const auto& row : rows)
        EXPECT_STREQ (RotaryKnob::getStripResourceName (row.style), row.strip) << row.style;

    struct Step { float step; int decimals; };
    // Decimals follow the step's magnitude. A step of 10 gives −1. A step of 0 or one far below
    // 0.001 is capped at 7.
    for (const auto& s : { Step { 1.0f, 0 }, { 0.1f, 1 }, { 0.01f, 2 }, { 0.25f, 2 }, { 0.001f, 3 },
                           { 10.0f, -1 }, { 0.0f, 7 }, { 1.0e-8f, 7 } })
        EXPECT_EQ (RotaryKnob::getStepDecimals (s.step), s.decimals) << s.step;
}

TEST (RotaryKnobPainting, FramesMatchTheStripPixelForPixel)
{
    const auto film = strip ("dial_yellow_png");
    struct Row { int width, height; bool textBox; int dx; };
    // x = (width - (height - text box height)) / 2, truncated toward zero.
    const Row sizes[] = { { 38, 40, false, -1 }, { 40, 40, false, 0 }, { 52, 54, true, 6 }, { 37, 40, false, -1 } };
    struct Frame { double value; int frame; };
    // The rows fit value × 127 rounded to nearest. For example, 0.5 gives 63.5, which rounds to
    // 64, and 0.25 gives 31.75, which rounds to 32.
    const Frame frames[] = { { 0.0, 0 }, { 0.5, 64 }, { 1.0, 127 }, { 0.25, 32 } };

    for (const auto& size : sizes)
        for (const auto& f : frames)
        {
            SCOPED_TRACE (juce::String (size.width) + "x" + juce::String (size.height) + " value " + juce::String (f.value));
            // A fresh knob per size and value, so no earlier case's state carries over.
            RotaryKnob knob ("Yellow");
            knob.setRange (0.0, 1.0);
            knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            if (size.textBox)
                knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 48, 14);
            knob.setSize (size.width, size.height);
            knob.setValue (f.value, juce::dontSendNotification);
            EXPECT_TRUE (showsFrame (paintComponent (knob), film, f.frame, size.dx));
        }
}

// At 38 × 40 the offset is −1, and value 1.0 selects the last frame, 127, of the disabled strip.
TEST (RotaryKnobPainting, DisabledUsesTheDisabledStripAndHiddenPaintsNothing)
{
    RotaryKnob knob ("Green");
    knob.setRange (0.0, 1.0);
    knob.setSize (38, 40);
    knob.setValue (1.0);
    knob.setEnabled (false);
    EXPECT_TRUE (showsFrame (paintComponent (knob), strip ("dial_disabled_png"), 127, -1));
    // Writes the painted image out for visual inspection. Nothing is asserted on it.
    saveSnapshot (paintComponent (knob), "knob-disabled");

    // A hidden knob must leave every pixel fully transparent.
    knob.hidden = true;
    const auto image = paintComponent (knob);
    EXPECT_EQ (countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);
}

TEST_F (KnobFixture, ValueTextAndTextEntry)
{
    // Binding sets the unit suffix, a 0.0001 interval on the normalised position, and four
    // displayed decimals.
    bind (ParameterId::mainVolume);
    EXPECT_EQ (knob.getTextValueSuffix(), " dB");
    EXPECT_DOUBLE_EQ (knob.getInterval(), 0.0001);
    EXPECT_EQ (knob.getNumDecimalPlacesToDisplay(), 4);

    struct Text { int id; double value; const char* text; };
    // The suffix is a space plus the slot's label, so a label-less parameter still ends in a
    // space. At −80 dB, both decibel parameters show "-inf".
    const Text texts[] = {
        { ParameterId::mainVolume, -80.0, "-inf dB" },
        { ParameterId::mainVolume, 0.0, "0.0 dB" },
        { ParameterId::mainVolume, -6.04, "-6.0 dB" },
        { ParameterId::vco1Coarse, 12.0, "12 " },      // step 1: no decimals, the suffix a lone space
        { ParameterId::vcoModLfo, 3.25, "3.25 " },     // step 0.01: two
        { ParameterId::env1Sustain, -80.0, "-inf dB" },
        { ParameterId::talvRender, 5000.0, "5000 ms" },
    };
    for (const auto& t : texts)
    {
        SCOPED_TRACE (t.text);
        bind (t.id);
        EXPECT_EQ (knob.getTextFromValue (normalised (t.id, t.value)), t.text);
    }

    // Typed into the value box: a number, with or without the knob's unit,
    // sets it; text that is no number in that unit keeps the value the knob
    // had (none), as Escape does.
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 48, 14);
    struct Entry { int id; const char* text; std::optional<double> value; };
    // Accepted: surrounding spaces, a leading "+" (even "++2"), a unit with no space or in another
    // case, and an exponent such as "1.5e3". "-inf" is accepted only for the decibel parameter.
    // Rejected: trailing letters, a dangling exponent "2e", the "k" suffix, a foreign unit, a bare
    // unit or sign, and any word after a label-less number.
    const Entry entries[] = {
        { ParameterId::mainVolume, "  -6 dB", -6.0 }, { ParameterId::mainVolume, "+3.5", 3.5 },
        { ParameterId::mainVolume, "++2", 2.0 }, { ParameterId::mainVolume, "4dB", 4.0 },
        { ParameterId::mainVolume, "-inf dB", -80.0 }, { ParameterId::mainVolume, "-INF", -80.0 },
        { ParameterId::mainVolume, "junk", std::nullopt }, { ParameterId::mainVolume, "-12.5abc", std::nullopt },
        { ParameterId::mainVolume, "", std::nullopt }, { ParameterId::mainVolume, "-", std::nullopt },
        { ParameterId::mainVolume, "dB", std::nullopt }, { ParameterId::mainVolume, "-infinity", std::nullopt },
        { ParameterId::vcfCutoff, "500 Hz", 500.0 }, { ParameterId::vcfCutoff, " 500hz ", 500.0 },
        { ParameterId::vcfCutoff, "abc", std::nullopt }, { ParameterId::vcfCutoff, "1k", std::nullopt },
        { ParameterId::vcfCutoff, "500 ms", std::nullopt }, { ParameterId::vcfCutoff, "-inf", std::nullopt },
        { ParameterId::vcfCutoff, "1.5e3 Hz", 1500.0 }, { ParameterId::vcfCutoff, "2e", std::nullopt },
        { ParameterId::vco1Coarse, "7", 7.0 }, { ParameterId::vco1Coarse, "7 semitones", std::nullopt },
    };
    // Per-parameter starting values. Each row restores one, so a rejected entry can be checked
    // against a known value.
    const std::map<int, double> before { { ParameterId::mainVolume, -20.0 }, { ParameterId::vcfCutoff, 2000.0 },
                                         { ParameterId::vco1Coarse, -5.0 } };
    for (const auto& e : entries)
    {
        SCOPED_TRACE (juce::String ("typed \"") + e.text + "\"");
        const double old = before.at (e.id);
        // The engine is written before binding. The box text and position read after bind then
        // serve as the baseline that a rejected entry must leave untouched.
        engine.setValue (e.id, (float) old, 0);
        bind (e.id);
        const auto shown = valueBoxOf (knob)->getText();
        const double position = knob.getValue();

        // An accepted text maps to its normalised position. A rejected text returns the knob's
        // current position, so nothing moves.
        if (e.value.has_value())
            EXPECT_NEAR (knob.getValueFromText (e.text), normalised (e.id, *e.value), 1.0e-9);
        else
            EXPECT_EQ (knob.getValueFromText (e.text), position);

        // The recorder starts after binding, so it only sees what the typing itself sends.
        EngineCallRecorder calls (engine);
        typeInto (knob, e.text);
        // The 1.0e-4 tolerance allows for the engine storing the value as a float.
        EXPECT_NEAR (engine.getValue (e.id, 0), e.value.value_or (old), 1.0e-4);
        // A rejected entry sends no engine call and leaves both the position and the shown text
        // exactly as they were.
        if (! e.value.has_value())
        {
            EXPECT_TRUE (calls.getCalls().isEmpty()) << calls.getCalls().joinIntoString ("|");
            EXPECT_EQ (knob.getValue(), position);
            EXPECT_EQ (valueBoxOf (knob)->getText(), shown);
        }
    }
}

TEST_F (KnobFixture, UnboundKnobShowsSevenDecimalsAndReadsPlainNumbers)
{
    // With no parameter bound there is no step, so seven decimals are shown (as for step 0 above),
    // plain numbers parse directly, and snapping leaves values alone.
    knob.setRange (0.0, 1.0);
    EXPECT_EQ (knob.getTextFromValue (0.5), "0.5000000");
    EXPECT_DOUBLE_EQ (knob.getValueFromText ("0.25"), 0.25);
    EXPECT_DOUBLE_EQ (knob.snapValue (0.123, juce::Slider::notDragging), 0.123);
}

TEST_F (KnobFixture, WholeNumberStepsSnapTowardZero)
{
    bind (ParameterId::vco1Coarse); // -24..24, step 1
    struct Row { double semitones, snapped; };
    // Snapping truncates toward zero: 12.7 becomes 12, not 13 as rounding would give, and −11.5
    // becomes −11, not −12 as flooring would give. Both ends stay exact.
    for (const auto& row : { Row { 12.7, 12.0 }, { -11.5, -11.0 }, { 24.0, 24.0 }, { -24.0, -24.0 } })
        EXPECT_NEAR (knob.snapValue (normalised (ParameterId::vco1Coarse, row.semitones), juce::Slider::absoluteDrag),
                     normalised (ParameterId::vco1Coarse, row.snapped), 1.0e-12) << row.semitones;

    bind (ParameterId::mainVolume); // step 0.1: kept
    // A step that is not a whole number leaves the position exactly as given.
    EXPECT_DOUBLE_EQ (knob.snapValue (0.3333, juce::Slider::absoluteDrag), 0.3333);
}

TEST_F (KnobFixture, BroadcastReadsTheEngineWithoutWritingBack)
{
    bind (ParameterId::vcfResonance);
    EngineCallRecorder calls (engine);
    // The engine's change broadcast moves the knob to 0.25 for the value 25. The empty recorder
    // shows that this update does not echo a write back to the engine.
    engine.setValue (ParameterId::vcfResonance, 25.0f, 0);
    engine.sendSynchronousChangeMessage();
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.25);
    EXPECT_TRUE (calls.getCalls().isEmpty());

    // A synchronous change made by the user, by contrast, writes the engine: position 0.75 stores
    // 75.
    knob.setValue (0.75, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (engine.getValue (ParameterId::vcfResonance, 0), 75.0f);
}

TEST_F (KnobFixture, TheValueBoxShowsTheEnginesValueNotTheSlidersPositionForIt)
{
    // Near its bottom the sustain's cubic curve puts several tenths of a dB
    // on one slider position.
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 48, 14);
    bind (ParameterId::env1Sustain);
    struct Row { float dB; const char* shown; };
    // −75.0 and −75.1 must show different texts even where they share one slider position. This
    // means the text comes from the engine's value rather than from the position converted back.
    for (const auto& row : { Row { -75.0f, "-75.0 dB" }, Row { -75.1f, "-75.1 dB" }, Row { -80.0f, "-inf dB" } })
    {
        engine.setValue (ParameterId::env1Sustain, row.dB, 0);
        engine.sendSynchronousChangeMessage();
        EXPECT_EQ (valueBoxOf (knob)->getText(), row.shown);
    }
}

TEST_F (KnobFixture, DragsOfCloudSizeAndCloudRenderTime)
{
    // Each row gives: whether the host hears a gesture, the final engine call, and whether the
    // drag requests continuous renders.
    struct Row { int id; bool gesture; const char* lastCall; bool continuousRenders; };
    const Row rows[] = { { ParameterId::talvSize, false, "render all", false },
                         { ParameterId::talvRender, true, "render false", true } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        bind (row.id);
        knob.setValue (0.2, juce::dontSendNotification);
        // The window and recorders are created after the start value is set, so setup produces no
        // recorded calls.
        TestWindow window (knob);
        Mouse mouse (window);
        EngineCallRecorder calls (engine);
        GestureRecorder host (processor);

        // A vertical drag 20 pixels upward in two 10-pixel moves. It should raise the value above
        // 0.2.
        mouse.down ({ 26, 30 });
        mouse.dragTo ({ 26, 20 });
        mouse.dragTo ({ 26, 10 });
        mouse.up ({ 26, 10 });

        const auto trace = calls.getCalls();
        SCOPED_TRACE (trace.joinIntoString ("|").toStdString());
        if (row.id == ParameterId::talvSize)
        {
            // One write of the re-render request at the end, which renders every key.
            ASSERT_EQ (trace.size(), 4);
            // The recorded call strings are compared verbatim.
            EXPECT_TRUE (trace[0].startsWith ("set 90 "));
            EXPECT_TRUE (trace[1].startsWith ("set 90 "));
            EXPECT_EQ (trace[2], "set 99 0.000 0");
            EXPECT_EQ (trace[3], row.lastCall);
        }
        else
        {
            // Each move writes and asks for a continuous re-render; the release a final one.
            ASSERT_EQ (trace.size(), 5);
            for (int i : { 0, 2 })
            {
                EXPECT_TRUE (trace[i].startsWith ("set 76 "));
                EXPECT_EQ (trace[i + 1], "render true");
            }
            EXPECT_EQ (trace[4], row.lastCall);
        }
        EXPECT_EQ (trace.joinIntoString ("|").contains ("render true"), row.continuousRenders);
        // Render-time drags reach the host as a gesture. Size drags never do.
        EXPECT_EQ (host.heard.contains ("begin " + slotOf (row.id)), row.gesture) << host.heard.joinIntoString ("|");
        if (row.gesture)
        {
            EXPECT_EQ (host.heard[0], "begin " + slotOf (row.id));
            EXPECT_EQ (host.heard[host.heard.size() - 1], "end " + slotOf (row.id));
            // Exactly four host events: one begin, one per move, and one end.
            EXPECT_EQ (host.heard.size(), 4) << "begin, two values, end: one gesture";
        }
        EXPECT_GT (knob.getValue(), 0.2);
    }
}

TEST_F (KnobFixture, CtrlClickWritesTheDefaultClampedIntoTheRangeAndExactly)
{
    struct Row { int id; float start, expected; bool rendersContinuously; };
    // The expected value is the default, clamped into the range and written exactly.
    const Row rows[] = { { ParameterId::mainVolume, -20.0f, 0.0f, false }, // exactly 0 dB, not the slider's rounding
                         { ParameterId::lfoRate, 20.0f, 0.1f, true } };     // default 0 lies below 0.1 Hz
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        bind (row.id);
        engine.setValue (row.id, row.start, 0);
        // Syncs the knob with the starting value just written to the engine before the click.
        knob.updateFromEngine (false);
        int panelHeard = 0;
        // Counts value-change notifications, as a panel listening to the knob would. The knob
        // outlives this local listener, so it is removed at the end of each iteration.
        struct PanelListener : juce::Slider::Listener
        {
            int& heard;
            explicit PanelListener (int& h) : heard (h) {}
            void sliderValueChanged (juce::Slider*) override { ++heard; }
        } panel (panelHeard);
        knob.addListener (&panel);
        TestWindow window (knob);
        Mouse mouse (window);
        EngineCallRecorder calls (engine);
        GestureRecorder host (processor);

        mouse.click ({ 26, 30 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));

        EXPECT_EQ (engine.getValue (row.id, 0), row.expected);
        const auto trace = calls.getCalls();
        ASSERT_GE (trace.size(), 1);
        // The first call writes the expected value, formatted with three decimals.
        EXPECT_EQ (trace[0], "set " + juce::String (row.id) + " " + juce::String (row.expected, 3) + " 0");
        EXPECT_EQ (trace.joinIntoString ("|").contains ("render true"), row.rendersContinuously);
        // Volume sends one write. The LFO rate sends three calls, including a continuous render
        // request.
        EXPECT_EQ (trace.size(), row.rendersContinuously ? 3 : 1) << trace.joinIntoString ("|");
        EXPECT_EQ (panelHeard, 1) << "panels hear the reset";
        EXPECT_EQ (host.heard[0], "begin " + slotOf (row.id)) << "the click opens a gesture as any drag does";
        EXPECT_EQ (host.heard[host.heard.size() - 1], "end " + slotOf (row.id));
        knob.removeListener (&panel);
    }
}

TEST_F (KnobFixture, UnboundAndSlotlessKnobsWriteNothing)
{
    // −1 is no parameter at all. lfoSync is bound but has no slot.
    for (const int id : { -1, (int) ParameterId::lfoSync })
    {
        SCOPED_TRACE (id);
        knob.setRange (0.0, 1.0);
        bind (id);
        TestWindow window (knob);
        Mouse mouse (window);
        EngineCallRecorder calls (engine);
        GestureRecorder host (processor);

        // Ctrl-click, right-click and a full-height drag are all tried. Each must stay silent.
        mouse.click ({ 26, 30 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
        mouse.click ({ 26, 30 }, juce::ModifierKeys::rightButtonModifier);
        mouse.down ({ 26, 30 });
        mouse.dragTo ({ 26, 0 });
        mouse.up ({ 26, 0 });
        // Runs anything queued, so a menu that had been posted would already be on screen when
        // checked.
        pumpPending();

        EXPECT_TRUE (calls.getCalls().isEmpty()) << calls.getCalls().joinIntoString ("|");
        EXPECT_TRUE (host.heard.isEmpty()) << host.heard.joinIntoString ("|");
        EXPECT_TRUE (findDesktopWindows ("menu").isEmpty());
        EXPECT_EQ (knob.createMidiLearnMenu().getNumItems(), 0);
    }
}

TEST_F (KnobFixture, MidiLearnMenuItemsAndChoices)
{
    auto dialogs = std::make_shared<ScriptedDialogService>();
    DialogService::set (dialogs);
    // Each row gives: the automation setting, the controller before, the single item expected, the
    // controller after choosing it, and whether a warning dialog appears.
    struct Row
    {
        bool fullAutomation;
        int id, controller;
        int itemId;
        const char* text;
        bool enabled;
        int controllerAfter;
        bool warns;
    };
    // From the rows: controller −1 offers item 1, −2 offers item 2, and a real controller offers
    // item 3. Choosing Start stores −2, except for render time without full automation, which
    // stays −1 and warns. Stop and detach both store −1. vcfType gets only a disabled item 7.
    const Row rows[] = {
        { false, ParameterId::talvRender, -1, 1, "Start MIDI Learn...", true, -1, true },
        { true, ParameterId::talvRender, -1, 1, "Start MIDI Learn...", true, -2, false },
        { false, ParameterId::mainVolume, -1, 1, "Start MIDI Learn...", true, -2, false },
        { false, ParameterId::mainVolume, -2, 2, "Stop MIDI Learn.", true, -1, false },
        { true, ParameterId::mainVolume, 7, 3, "Detatch from MIDI Automation.", true, -1, false },
        { false, ParameterId::vcfType, -1, 7, "Parameter not automatable.", false, -1, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text + juce::String (" id ") + juce::String (row.id));
        // A global setting, so every row sets it explicitly rather than relying on what a previous
        // row left.
        GlobalSettings::fullAutomation = row.fullAutomation;
        bind (row.id);
        auto* slot = engine.getParameterSlot (row.id);
        slot->midiController = row.controller;
        // Cleared per row, so the warning count covers only this row's choice.
        dialogs->shown.clear();

        const auto menu = knob.createMidiLearnMenu();
        ASSERT_EQ (menu.getNumItems(), 1);
        juce::PopupMenu::MenuItemIterator it (menu.getMenu());
        ASSERT_TRUE (it.next());
        EXPECT_EQ (it.getItem().itemID, row.itemId);
        EXPECT_EQ (it.getItem().text, row.text);
        EXPECT_EQ (it.getItem().isEnabled, row.enabled);

        if (row.enabled)
            knob.midiLearnMenuClosed (row.itemId);
        EXPECT_EQ (slot->midiController.load(), row.controllerAfter);
        ASSERT_EQ (dialogs->shown.size(), row.warns ? 1u : 0u);
        if (row.warns)
        {
            EXPECT_EQ (dialogs->shown[0].title, "Extended Automation Disabled!");
            EXPECT_EQ (dialogs->shown[0].message, "Extened Automation is disabled.\nLearn more about Extended "
                                                  "Automation parameters in SETTINGS -> General.");
            EXPECT_EQ (dialogs->shown[0].icon, DialogService::Icon::warning);
        }

        // Id 0 stands for a menu closed without a choice.
        knob.midiLearnMenuClosed (0);
        EXPECT_EQ (slot->midiController.load(), row.controllerAfter) << "dismissing changes nothing";
        // The fixture's engine is shared by all rows, and two of them bind mainVolume, so the
        // controller is reset for the next row.
        slot->midiController = -1;
    }
}

TEST_F (KnobFixture, RightClickOpensTheMenuAndItsCallbackSurvivesTheKnob)
{
    // The look-and-feel is set as the default for the menus this test opens, and is cleared again
    // before it is destroyed at the end.
    MLookAndFeel lookAndFeel;
    setDefaultLookAndFeel (&lookAndFeel);
    auto* slot = engine.getParameterSlot (ParameterId::mainVolume);
    {
        // The knob lives on the heap here, so it can be destroyed while its menu stays open.
        auto doomed = std::make_unique<RotaryKnob> ("Black");
        doomed->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        doomed->setSize (52, 54);
        doomed->parameterId = ParameterId::mainVolume;
        doomed->owner = doomed.get();
        doomed->engine = &engine;
        doomed->attach();
        // A real window at screen position (300, 300) is needed, because the menu is chosen with
        // on-screen mouse events.
        auto window = std::make_unique<TestWindow> (*doomed, juce::Point<int> (300, 300));
        Mouse mouse (*window);

        mouse.click ({ 26, 30 }, juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (pumpUntil ([] { return ! findDesktopWindows ("menu").isEmpty(); }));
        auto* menuWindow = findDesktopWindows ("menu").getLast();
        ASSERT_TRUE (pumpUntil ([&] { return menuWindow->isShowing(); }));
        juce::Component* item = nullptr;
        // Keeps the last visible child with a height. With this one-item menu, that is the Start
        // item.
        for (auto* child : menuWindow->getChildren())
            if (child->isVisible() && child->getHeight() > 0)
                item = child;
        ASSERT_NE (item, nullptr);
        const auto centre = item->getScreenBounds().getCentre();
        // The pointer hovers and 300 ms are pumped before the click, so the item is highlighted
        // when it is clicked.
        moveOnScreen (*menuWindow, centre);
        pumpFor (300);
        clickOnScreen (*menuWindow, centre);
        // Choosing Start stores −2, as in the table test.
        EXPECT_TRUE (pumpUntil ([&] { return slot->midiController.load() == -2; }));

        // Open again, then the knob goes while its menu is open.
        mouse.click ({ 26, 30 }, juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (pumpUntil ([] { return ! findDesktopWindows ("menu").isEmpty(); }));
        // The window goes first because it refers to the knob, and then the knob goes.
        window.reset();
        doomed.reset();
        EXPECT_FALSE (findDesktopWindows ("menu").isEmpty()) << "the menu is still open";
    }
    MPopupMenu::dismissAllActiveMenus();
    pumpPending();
    // Dismissing now runs the menu's callback after its knob is gone, and the controller must
    // still read −2.
    EXPECT_EQ (slot->midiController.load(), -2) << "the dismissed menu's callback found no knob";
    setDefaultLookAndFeel (nullptr);
}

TEST (RotaryKnobTyping, EveryKnobStoresAndShowsANumberTypedOnItsStepExactly)
{
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    // The real editor supplies every knob exactly as the plugin builds it, and there must be at
    // least 40 of them.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    juce::Array<RotaryKnob*> knobs;
    findKnobs (*editor, knobs);
    ASSERT_GE (knobs.size(), 40);

    // Each knob's two ends and values inside its range; then the numbers that
    // were seen stored one step low, in the knobs they were typed into.
    const double fractions[] = { 0.0, 1.0, 0.37, 0.83, 0.5, 0.06 };
    const std::map<int, std::vector<double>> reported {
        { ParameterId::vcfCutoff, { 500.0, 1000.0, 440.0, 50.0 } },
        { ParameterId::talvCutoff, { 500.0, 1000.0, 440.0, 50.0 } },
        { ParameterId::talvRender, { 3000.0 } },
    };
    for (size_t round = 0; round < std::size (fractions); ++round)
    {
        for (auto* knob : knobs)
        {
            const auto* slot = engine.getParameterSlot (knob->parameterId);
            ASSERT_NE (slot, nullptr) << knob->parameterId;
            // Steps of 10 or more report −1 decimals. These are raised to 0 so the typed text is a
            // whole number.
            const int decimals = juce::jmax (0, RotaryKnob::getStepDecimals (slot->step));
            double value = slot->minimum + fractions[round] * (slot->maximum - slot->minimum);
            if (auto it = reported.find (knob->parameterId); it != reported.end() && round >= 2 && round - 2 < it->second.size())
                value = it->second[round - 2];
            // The value is snapped to the step and clamped. Adding 0.0 turns −0.0 into +0.0 so the
            // text never reads "-0". For example, with range 0..10 and step 0.25, fraction 0.37
            // gives 3.7, which is 14.8 steps, rounded to 15 steps, giving 3.75, typed as "3.75".
            value = juce::jlimit (slot->minimum, slot->maximum, std::round (value / slot->step) * slot->step) + 0.0;
            const auto typed = juce::String (value, decimals);
            // Cubic-decibel parameters at or below −80 display "-inf" rather than the number
            // typed.
            const auto shown = (slot->curve == UnitCurve::cubicDecibels && value <= -80.0 ? juce::String ("-inf") : typed)
                               + " " + slot->label;
            SCOPED_TRACE (slot->name + " typed " + typed);

            typeInto (*knob, typed);
            EXPECT_EQ (valueBoxOf (*knob)->getText(), shown);
            // The tolerance is relative for large values, 1e-6 of the magnitude, and never below
            // 1e-6.
            EXPECT_NEAR (engine.getValue (knob->parameterId, knob->subIndex), value, 1.0e-6 * juce::jmax (1.0, std::abs (value)));
        }

        // What the engine holds goes into the saved sound as it is.
        juce::MemoryBlock state;
        // Saves the state and restores it into a fresh processor. Every knob's value must then
        // compare exactly equal, with no rounding in between.
        processor.getStateInformation (state);
        GlissaroAudioProcessor reloaded;
        reloaded.setStateInformation (state.getData(), (int) state.getSize());
        for (auto* knob : knobs)
            EXPECT_EQ (reloaded.getEngine().getValue (knob->parameterId, knob->subIndex),
                       engine.getValue (knob->parameterId, knob->subIndex))
                << engine.getParameterSlot (knob->parameterId)->name << " in round " << round;
    }
}
}
