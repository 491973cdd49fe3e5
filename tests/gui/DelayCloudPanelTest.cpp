// The delay-cloud panel: where its controls sit, that every edit switches the
// synthesis on first, what the switches write in which order, and what update
// shows and enables for the engine's values, the model list included.

#include "engine/parameters/ParameterId.h"
#include "engine/parameters/UnitCurve.h"
#include "support/Pixels.h"
#include "support/Placement.h"
#include "support/SectionFixture.h"
#include "support/TestWindow.h"
#include "tests/support/TempFolder.h"
#include "ui/editor/panels/GlissaroTalvoraComponent.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
namespace P = ParameterId;

// Gives the tests the delay-cloud panel out of the section fixture, plus a click helper that takes
// points relative to any of the panel's controls.
struct CloudFixture : SectionFixture
{
    GlissaroTalvoraComponent& cloud() { return panel<GlissaroTalvoraComponent>(); }

    // The point is given in the target's own coordinates and converted into the editor's before
    // the window clicks. So {12, 12} lands inside a 25 by 25 switch wherever the panel places it.
    void clickAt (TestWindow& window, juce::Component& target, juce::Point<int> point)
    {
        window.click (editor->getLocalPoint (&target, point));
    }
};

/** The engine value a knob's normalised position stands for, as the recorder prints it. */
juce::String written (MEngine& engine, int id, double normalised)
{
    // The slot is dereferenced unchecked, so the id must have a parameter slot. The normalised
    // position goes through the slot's minimum, maximum and curve, and is printed with three
    // decimals so it matches the recorder's strings, such as "98=1.000".
    const auto* slot = engine.getParameterSlot (id);
    return juce::String (id) + "="
         + juce::String ((float) denormaliseValue (slot->minimum, slot->maximum, slot->curve, normalised), 3);
}

/** Eight delay times per line, four lines: a model file the table accepts. */
juce::String modelText()
{
    // Row r holds 1 + r * 10 + i for i from 0 to 7. Row 2, for example, reads "21, 22, ..., 28".
    // The four rows give 32 positive, distinct times.
    juce::String text;
    for (int row = 0; row < 4; ++row)
    {
        juce::StringArray values;
        for (int i = 0; i < 8; ++i)
            values.add (juce::String (1 + row * 10 + i));
        text << values.joinIntoString (", ") << "\n";
    }
    return text;
}
}

TEST_F (CloudFixture, ControlsSitAtTheirPlacesWithTheirBindings)
{
    auto& c = cloud();
    // Bounds are in the editor's coordinates; the places below are relative to the panel.
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (99, 446, 553, 80));
    expectPlaces ({
        { "on", c.onButton.get(), { 6, 25, 25, 25 } },
        { "RENDER caption", c.renderCaption.get(), { 25, 0, 58, 20 } },   { "RENDER", c.renderKnob.get(), { 33, 18, 42, 52 } },
        { "DENS caption", c.densityCaption.get(), { 77, 0, 58, 20 } },    { "DENS", c.densityKnob.get(), { 85, 18, 42, 52 } },
        { "SPREAD caption", c.spreadCaption.get(), { 129, 0, 58, 20 } },  { "SPREAD", c.spreadKnob.get(), { 137, 18, 42, 52 } },
        { "SIZE caption", c.sizeCaption.get(), { 189, 0, 42, 20 } },      { "SIZE", c.sizeKnob.get(), { 189, 18, 42, 52 } },
        { "GAIN caption", c.gainCaption.get(), { 236, 0, 51, 20 } },      { "GAIN", c.gainKnob.get(), { 241, 18, 42, 52 } },
        { "TYPE caption", c.typeCaption.get(), { 289, 0, 80, 20 } },      { "model", c.modelBox.get(), { 285, 28, 96, 20 } },
        { "EDIT", c.editButton.get(), { 304, 53, 60, 18 } },
        { "FREEZE caption", c.freezeCaption.get(), { 367, 0, 50, 20 } },  { "FREEZE", c.freezeButton.get(), { 378, 25, 25, 25 } },
        { "TIME caption", c.timeCaption.get(), { 414, 0, 42, 20 } },      { "TIME", c.timeKnob.get(), { 414, 18, 42, 52 } },
        { "WIND caption", c.windowedCaption.get(), { 453, 0, 50, 20 } },  { "WIND", c.windowedButton.get(), { 461, 25, 25, 25 } },
        { "WIDTH caption", c.widthCaption.get(), { 488, 0, 51, 20 } },    { "WIDTH", c.widthKnob.get(), { 493, 18, 42, 52 } },
    });
    // The (int) cast fixes the pair's second type for the whole list, and the other braced entries
    // convert to that type.
    for (auto [knob, id] : { std::pair { c.renderKnob.get(), (int) P::talvRender }, { c.densityKnob.get(), P::talvDensity },
                             { c.spreadKnob.get(), P::talvSpread }, { c.sizeKnob.get(), P::talvSize },
                             { c.gainKnob.get(), P::talvGain }, { c.timeKnob.get(), P::talvTime },
                             { c.widthKnob.get(), P::talvWidth } })
    {
        EXPECT_EQ (knob->parameterId, id);
        EXPECT_EQ (knob->subIndex, -1) << id;
    }
    EXPECT_EQ (c.gainCaption->getName(), "gain");
    EXPECT_EQ (c.freezeCaption->getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ (c.windowedCaption->getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ (c.editButton->getName(), "edit model");
    EXPECT_EQ (c.editButton->getButtonText(), "EDIT");
    // The tooltips keep their typographic quotes and line breaks.
    EXPECT_TRUE (c.renderKnob->getTooltip().containsChar (0x2019));
    // Compared as UTF-8 bytes so the check holds whatever the source file's encoding is taken to
    // be.
    EXPECT_TRUE (c.windowedButton->getTooltip().startsWith (juce::String (juce::CharPointer_UTF8 ("Wind stands for \xe2\x80\x98Windowed Mode\xe2\x80\x99."))));
    EXPECT_TRUE (c.windowedButton->getTooltip().contains ("the\rsignal"));
    EXPECT_TRUE (c.sizeKnob->getTooltip().contains ("All separate\rdelay"));

    // Saved for looking at by eye; nothing here compares it.
    saveSnapshot (paintComponent (c), "delay-cloud-panel");
}

TEST_F (CloudFixture, TheModelBoxShowsEveryModelsWholeNameClearOfItsArrow)
{
    // Two names the table knows besides the factory files. The size check fails if the factory
    // model folder was not found.
    juce::StringArray names { "steady", "fast-paced" };
    for (const auto& file : juce::File (TALVORA_FACTORY_CONTENT).getChildFile ("Factory Models")
                                .findChildFiles (juce::File::findFiles, false, "*.txt"))
        names.add (file.getFileNameWithoutExtension());
    ASSERT_GT (names.size(), 10);

    auto& box = *cloud().modelBox;
    const auto& caption = box.getCaption();
    const auto text = caption.getBorderSize().subtractedFrom (caption.getBounds()).toFloat();
    // The box's image is stretched over it; its arrow starts 59 of the image's 72 pixels in.
    const float arrowLeft = (float) box.getWidth() * 59.0f / 72.0f;
    for (const auto& name : names)
    {
        const float width = caption.getFont().getStringWidthFloat (name);
        // The caption squeezes a text that is too wide down to 0.7 before it cuts it short.
        EXPECT_LE (width * 0.85f, text.getWidth()) << name << ": cut short or squeezed out of shape";
        const float shown = juce::jmin (width, text.getWidth());
        // Only the part that fits is placed. When centred, it spreads equally around the text
        // area's centre; otherwise it starts at the area's left edge.
        const float left = caption.getJustificationType().testFlags (juce::Justification::horizontallyCentred)
                         ? text.getCentreX() - shown / 2.0f : text.getX();
        EXPECT_LE (left + shown, arrowLeft) << name << ": runs under the arrow";
    }
    // Shows a long factory name so the snapshot records how it sits against the arrow.
    box.setText (names[names.indexOf ("Golden Stairs")], juce::dontSendNotification);
    saveSnapshot (paintComponent (cloud()), "delay-cloud-panel-long-model");
}

TEST_F (CloudFixture, EveryKnobSwitchesTheSynthesisOnAfterItsOwnWrite)
{
    auto& c = cloud();
    // With the model editor shown, DENS, RENDER and SIZE refresh it on the way.
    area().showModelEditor (true);
    ASSERT_NE (area().modelEditor, nullptr);
    EngineCallRecorder recorder (engine);
    for (auto* knob : { c.renderKnob.get(), c.densityKnob.get(), c.spreadKnob.get(), c.sizeKnob.get(),
                        c.gainKnob.get(), c.timeKnob.get(), c.widthKnob.get() })
    {
        // Reset to off before each knob, so that each knob's first write also has to switch the
        // synthesis on.
        setValues ({ { P::talvActive, 0.0f } });
        EXPECT_FALSE (c.onButton->getToggleState());
        recorder.clear();
        knob->setValue (0.3, juce::sendNotificationSync);
        // Order matters: the knob's own value comes first and the switch-on write last. Any other
        // write in between fails the string comparison.
        EXPECT_EQ (writes (recorder), written (engine, knob->parameterId, 0.3) + "|98=1.000") << knob->parameterId;
        EXPECT_TRUE (c.onButton->getToggleState()) << knob->parameterId;
        EXPECT_TRUE (c.editButton->getToggleState()) << "EDIT shows the model editor is open";

        // Already on: the knob's own write only.
        recorder.clear();
        knob->setValue (0.6, juce::sendNotificationSync);
        // Once the synthesis is on, no switch-on write is repeated.
        EXPECT_EQ (writes (recorder), written (engine, knob->parameterId, 0.6)) << knob->parameterId;
    }
}

TEST_F (CloudFixture, SwitchesWriteTheirStateThenRequestARerender)
{
    setValues ({ { P::talvActive, 1.0f }, { P::talvFreeze, 0.0f }, { P::talvWindowed, 0.0f } });
    auto& c = cloud();
    TestWindow window (*editor);
    EngineCallRecorder recorder (engine);

    // Off: written, re-rendered, and left as the click set it.
    clickAt (window, *c.onButton, { 12, 12 });
    // As in every case below, the switch's own write is followed by the write the test name calls
    // the rerender request.
    EXPECT_EQ (writes (recorder), "98=0.000|99=0.000");
    EXPECT_FALSE (c.onButton->getToggleState());

    struct Case { const char* what; juce::Button* button; const char* expected; bool timeEnabled, widthEnabled; };
    // The rows run in order, each starting from the state the previous click left. FREEZE on first
    // writes the switch-on because the on click above turned the synthesis off. TIME is enabled
    // while FREEZE or WIND is on; WIDTH only while WIND is on.
    const Case cases[] = {
        { "FREEZE on, synthesis off", c.freezeButton.get(), "98=1.000|97=1.000|99=0.000", true, false },
        { "WIND on", c.windowedButton.get(), "100=1.000|99=0.000", true, true },
        { "FREEZE off", c.freezeButton.get(), "97=0.000|99=0.000", true, true },
        { "WIND off", c.windowedButton.get(), "100=0.000|99=0.000", false, false },
    };
    for (auto& k : cases)
    {
        recorder.clear();
        clickAt (window, *k.button, { 12, 12 });
        EXPECT_EQ (writes (recorder), k.expected) << k.what;
        EXPECT_TRUE (c.onButton->getToggleState()) << k.what;
        EXPECT_EQ (c.timeKnob->isEnabled(), k.timeEnabled) << k.what;
        EXPECT_EQ (c.widthKnob->isEnabled(), k.widthEnabled) << k.what;
    }
}

TEST_F (CloudFixture, UpdateShowsTheSwitchesAndEnablesTimeAndWidth)
{
    auto& c = cloud();
    struct Case { float freeze, windowed, active; bool time, width, on; };
    // The same rule as the clicks: time = freeze or windowed, width = windowed. The on switch
    // follows the active value alone; the last row has TIME and WIDTH enabled with the synthesis
    // off.
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f, false, false, false },
        { 0.0f, 1.0f, 1.0f, true, true, true },
        { 1.0f, 0.0f, 1.0f, true, false, true },
        { 1.0f, 1.0f, 0.0f, true, true, false },
    };
    for (auto& k : cases)
    {
        setValues ({ { P::talvFreeze, k.freeze }, { P::talvWindowed, k.windowed }, { P::talvActive, k.active } });
        const auto what = juce::String (k.freeze) + "/" + juce::String (k.windowed) + "/" + juce::String (k.active);
        EXPECT_EQ (c.freezeButton->getToggleState(), k.freeze != 0.0f) << what;
        EXPECT_EQ (c.windowedButton->getToggleState(), k.windowed != 0.0f) << what;
        EXPECT_EQ (c.onButton->getToggleState(), k.on) << what;
        EXPECT_EQ (c.timeKnob->isEnabled(), k.time) << what;
        EXPECT_EQ (c.widthKnob->isEnabled(), k.width) << what;
        // The other five knobs are enabled in every row.
        for (auto* always : { c.renderKnob.get(), c.densityKnob.get(), c.spreadKnob.get(), c.sizeKnob.get(), c.gainKnob.get() })
            EXPECT_TRUE (always->isEnabled()) << what;
    }

    // EDIT follows the engine's flag that the model editor is shown.
    engine.delaysVisible = true;
    // The change message runs the panel's update synchronously, so the button is checked right
    // after.
    engine.sendSynchronousChangeMessage();
    EXPECT_TRUE (c.editButton->getToggleState());
    engine.delaysVisible = false;
    engine.sendSynchronousChangeMessage();
    EXPECT_FALSE (c.editButton->getToggleState());
}

TEST_F (CloudFixture, ModelBoxListsTheLoadedModelsAndChoosingOneSwitchesTheSynthesisOn)
{
    auto& c = cloud();
    // The box's item ids are model indices plus one, because a JUCE combo box cannot use 0 as an
    // item id. Model 1 therefore shows as id 2.
    setValues ({ { P::talvType, 1.0f } });
    ASSERT_GE (engine.getNumModels(), 2);
    EXPECT_EQ (c.modelBox->getNumItems(), engine.getNumModels());
    EXPECT_EQ (c.modelBox->getSelectedId(), 2);
    EXPECT_EQ (c.modelBox->getText(), engine.getModelName (1));

    // A model loaded elsewhere shows after the next change message.
    test::TempFolder folder;
    // The new model is appended after the ones already loaded, so its index is at least 2. The box
    // shows it under its file name without the extension.
    const int added = engine.loadModel (folder.write ("cloud model.txt", modelText()));
    ASSERT_GE (added, 2);
    engine.sendSynchronousChangeMessage();
    EXPECT_EQ (c.modelBox->getNumItems(), engine.getNumModels());
    EXPECT_EQ (c.modelBox->getItemText (added), "cloud model");
    EXPECT_EQ (c.modelBox->getItemForIndex (added)->itemId, added + 1);

    setValues ({ { P::talvActive, 0.0f } });
    EngineCallRecorder recorder (engine);
    // setSelectedId notifies asynchronously by default, so the pump is needed before the writes
    // can be checked.
    c.modelBox->setSelectedId (added + 1);
    pumpPending();
    // The switch-on comes before the model index, which is written as a float with three decimals.
    EXPECT_EQ (writes (recorder), "98=1.000|95=" + juce::String ((float) added, 3));
    EXPECT_EQ (engine.getValue (P::talvType, 0), (float) added);
    EXPECT_TRUE (c.onButton->getToggleState());
}

TEST_F (CloudFixture, EditWithoutASectionAreaDoesNothing)
{
    GlissaroTalvoraComponent loose;
    loose.engine = &engine;
    // The panel is its own owner, so no section area is reachable for EDIT to open the model
    // editor in. attach and detach bracket the test.
    loose.owner = &loose;
    loose.attach();
    EngineCallRecorder recorder (engine);
    loose.editButton->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (writes (recorder), "");
    // The toggle stays on because nothing ran to reset it from the engine's flag.
    EXPECT_TRUE (loose.editButton->getToggleState()) << "no update ran";
    loose.detach();
}
}
