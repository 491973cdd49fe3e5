// The section area and its simple panels: where panels and captions sit,
// the overlays' show and hide sequences with the engine's flags, what each
// panel writes in which order, and when its controls are enabled.

#include "engine/GlissaroAudioProcessor.h"
#include "support/EngineCallRecorder.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"
#include "support/SectionFixture.h"
#include "ui/editor/EditorComponent.h"
#include "ui/editor/panels/EffectComponent.h"
#include "ui/editor/GlissaroAudioProcessorEditor.h"
#include "ui/editor/HeaderComponent.h"
#include "ui/editor/MainComponent.h"
#include "ui/editor/panels/ModulationPanels.h"
#include "ui/editor/modeleditor/OverlayComponent.h"
#include "ui/editor/browser/PresetsComponent.h"
#include "ui/editor/panels/SingleKnobPanels.h"
#include "ui/editor/panels/VCOComponent.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
// Walks the tree depth first and adds every RotaryKnob at any depth in child order, also
// descending into each knob's own children, so knobs nested inside panels are found.
void collectKnobs (juce::Component& parent, juce::Array<RotaryKnob*>& knobs)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* knob = dynamic_cast<RotaryKnob*> (child))
            knobs.add (knob);
        collectKnobs (*child, knobs);
    }
}
}

TEST_F (SectionFixture, PanelsAndCaptionsSitInCreationOrderAtTheirPlaces)
{
    auto& a = area();
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (0, 90, 980, 529));
    // Panels and captions are separate vectors with separate counts, so a panel added or dropped
    // fails here before any index or bounds check below can mislead.
    ASSERT_EQ (a.panels.size(), 15u);
    ASSERT_EQ (a.captions.size(), 12u);

    // The z-order: FilterComponent first, GlideComponent last among the panels.
    EXPECT_EQ (a.getIndexOfChildComponent (a.panels.front().get()), 0);
    // The expression evaluates to 17, the child index GlideComponent must have among the area's
    // children.
    EXPECT_EQ (a.getIndexOfChildComponent (&panel<GlideComponent>()), 25 - 8 + 0);
    EXPECT_EQ (panel<VCOModulation>().getBounds(), juce::Rectangle<int> (614, 33, 274, 80));
    EXPECT_EQ (panel<VCFModulation>().getBounds(), juce::Rectangle<int> (694, 151, 268, 80));
    EXPECT_EQ (panel<EffectComponent>().getBounds(), juce::Rectangle<int> (876, 446, 70, 80));
    EXPECT_EQ (panel<TalvMix>().getBounds(), juce::Rectangle<int> (21, 446, 53, 80));
    // These bounds are relative to the panel, not the area; 42 by 52 is the size every knob must
    // have in the next test.
    EXPECT_EQ (panel<TalvMix>().knob->getBounds(), juce::Rectangle<int> (6, 18, 42, 52));

    // Each caption becomes "text@x y w h", and all are joined with "|", so one comparison checks
    // texts, places and the order of the captions vector at once.
    juce::StringArray captions;
    for (auto& caption : a.captions)
    {
        captions.add (caption->getText() + "@" + caption->getBounds().toString());
        // Font and justification are checked per caption inside the loop, so a single caption
        // styled differently fails with its own line.
        EXPECT_EQ (caption->getFont().getHeight(), 16.0f);
        EXPECT_TRUE (caption->getFont().isBold());
        EXPECT_EQ (caption->getJustificationType(), juce::Justification::centredLeft);
    }
    EXPECT_EQ (captions.joinIntoString ("|"),
               "ENV-2@548 241 405 20|TALV-MOD@682 422 104 20|EFFECT@886 422 80 20|TALVORA@125 422 112 20|"
               "ENV-1@22 241 405 20|VCF-MOD@692 127 126 20|VCF@480 127 64 20|LFO-MOD@346 127 80 20|"
               "LFO@23 127 80 20|VCO-MOD@614 9 133 20|VCO-2@358 9 133 20|VCO-1@23 9 133 20");
}

TEST_F (SectionFixture, EveryKnobIsBoundAndItsValueBoxIs42Wide)
{
    juce::Array<RotaryKnob*> knobs;
    collectKnobs (area(), knobs);
    // The count covers knobs nested in every panel, because collectKnobs recurses into each child.
    EXPECT_EQ (knobs.size(), 47);
    for (auto* knob : knobs)
    {
        EXPECT_EQ (knob->getWidth(), 42) << knob->parameterId;
        EXPECT_EQ (knob->getHeight(), 52) << knob->parameterId;
        EXPECT_EQ (knob->engine, &engine) << knob->parameterId;
        // If a knob had several Label children the last one would win; the test expects exactly
        // one value box.
        juce::Label* box = nullptr;
        for (auto* child : knob->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                box = label;
        ASSERT_NE (box, nullptr) << knob->parameterId;
        // The box starts at y 38 and is 14 high, so it ends at 52, the knob's bottom; the frame
        // above it is the 38 rows the editor test compares.
        EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (0, 38, 42, 14)) << knob->parameterId;
        // A disabled knob's box takes no text until the knob is enabled again.
        EXPECT_EQ (box->isEditableOnSingleClick() || box->isEditableOnDoubleClick(), knob->isEnabled())
            << knob->parameterId;
    }
}

TEST_F (SectionFixture, OverlaySequencesKeepAtMostOneShownAndTheFlagsInStep)
{
    struct Step { char overlay; bool show; const char* expected; };
    // expected: model editor and browser each as "-" (not made), "S" (shown)
    // or "h" (hidden), then the flags delaysVisible and presetsVisible as 0/1.
    struct Case { bool delaysAtOpen, presetsAtOpen; const char* atOpen; std::vector<Step> steps; };
    // Trace of the first case: showing the model editor gives "S-10" (made, shown, delaysVisible
    // on); then showing the browser gives "hS01", with the editor hidden and both flags swapped,
    // so at most one overlay is ever shown.
    const Case cases[] = {
        { false, false, "--00", { { 'm', false, "--00" }, { 'p', false, "--00" }, { 'm', true, "S-10" },
                                  { 'p', true, "hS01" }, { 'm', true, "Sh10" }, { 'm', false, "hh00" } } },
        { true, false, "S-10", { { 'p', false, "S-10" }, { 'm', false, "h-00" }, { 'p', true, "hS01" },
                                 { 'p', false, "hh00" } } },
        // Hiding a model editor never made keeps its flag.
        { false, true, "-S01", { { 'm', false, "-S01" }, { 'p', true, "-S01" } } },
        { true, true, "Sh10", {} },
    };

    // Reads the overlays from the editor live at each call, because every case rebuilds the editor
    // and old references would dangle.
    auto describe = [this]
    {
        auto& a = *editor->getMainComponent()->editorComponent;
        auto state = [] (juce::Component* overlay) { return overlay == nullptr ? "-" : overlay->isVisible() ? "S" : "h"; };
        return juce::String (state (a.modelEditor.get())) + state (a.presetBrowser.get())
             + (engine.delaysVisible ? "1" : "0") + (engine.presetsVisible ? "1" : "0");
    };

    for (auto& c : cases)
    {
        // Dropping the editor lets the flags set next be the ones the fresh editor, opened by
        // area(), reads at open.
        editor.reset();
        engine.delaysVisible = c.delaysAtOpen;
        engine.presetsVisible = c.presetsAtOpen;
        auto& a = area();
        EXPECT_EQ (describe(), c.atOpen);
        for (auto& step : c.steps)
        {
            if (step.overlay == 'm')
                a.showModelEditor (step.show);
            else
                a.showPresets (step.show);
            EXPECT_EQ (describe(), step.expected) << c.atOpen << " then " << step.overlay << step.show;
            // Hiding the browser, also through the model editor, refreshes the header.
            if ((step.overlay == 'p') != step.show)
            {
                EXPECT_FALSE (editor->getMainComponent()->headerComponent->presetsButton->getToggleState());
            }
        }
    }
}

TEST_F (SectionFixture, OverlaysFadeInFromZeroToFullOpacityAndCoverTheirAreas)
{
    auto& a = area();
    a.showModelEditor (true);
    ASSERT_NE (a.modelEditor, nullptr);
    EXPECT_TRUE (a.modelEditor->isVisible());
    // Right after showing, the overlay is visible but fully transparent; the fade to 1 happens
    // only while messages are pumped.
    EXPECT_EQ (a.modelEditor->getAlpha(), 0.0f);
    // The model editor covers the top 411 rows of the area, while the browser below takes the
    // area's full 980 by 529.
    EXPECT_EQ (a.modelEditor->getBounds(), juce::Rectangle<int> (0, 0, 980, 411));
    // Being the last child puts the overlay above every panel, so it paints over them and receives
    // clicks first.
    EXPECT_EQ (a.getIndexOfChildComponent (a.modelEditor.get()), a.getNumChildComponents() - 1) << "above every panel";
    EXPECT_TRUE (a.modelEditor->attached);
    EXPECT_TRUE (pumpUntil ([&] { return a.modelEditor->getAlpha() == 1.0f; }));

    a.showPresets (true);
    ASSERT_NE (a.presetBrowser, nullptr);
    EXPECT_EQ (a.presetBrowser->getBounds(), juce::Rectangle<int> (0, 0, 980, 529));
    EXPECT_TRUE (pumpUntil ([&] { return a.presetBrowser->getAlpha() == 1.0f; }));
    // Showing the browser hides the model editor, which keeps the at-most-one rule of the sequence
    // test.
    EXPECT_FALSE (a.modelEditor->isVisible());

    // Showing it again while it is fully shown starts no new fade.
    a.showPresets (true);
    // Alpha stays at 1 right after the repeated call; a restarted fade would drop it back to 0.
    EXPECT_EQ (a.presetBrowser->getAlpha(), 1.0f);
}

TEST_F (SectionFixture, PanelActionsWriteInOrder)
{
    auto& a = area();
    // The recorder logs each engine write; writes() turns them into "id=value" pairs with three
    // decimals, joined by "|", in call order.
    EngineCallRecorder recorder (engine);
    auto& talv = panel<TalvModulation>();
    auto& effect = panel<EffectComponent>();
    auto& vcoMod = panel<VCOModulation>();
    auto& vcfMod = panel<VCFModulation>();
    juce::ignoreUnused (a);

    struct Case
    {
        const char* what;
        std::vector<std::pair<int, float>> before;
        std::function<void()> action;
        const char* expected;
    };
    // The order matters: when a section's switch is off, moving its knob writes the amount first
    // and then the switch, as in "105=100.000|104=1.000"; when the switch is already on, only the
    // amount is written.
    const Case cases[] = {
        { "Talvora LFO knob, clouds off", { { 98, 0.0f } },
          [&] { talv.lfoKnob->setValue (1.0, juce::sendNotificationSync); }, "91=100.000|98=1.000" },
        { "Talvora delays knob, clouds on", { { 98, 1.0f } },
          [&] { talv.delaysKnob->setValue (1.0, juce::sendNotificationSync); }, "94=32.000" },
        { "drive knob, drive off", { { 104, 0.0f } },
          [&] { effect.driveKnob->setValue (1.0, juce::sendNotificationSync); }, "105=100.000|104=1.000" },
        { "drive knob, drive on", { { 104, 1.0f } },
          [&] { effect.driveKnob->setValue (0.5, juce::sendNotificationSync); }, "105=0.000" },
        { "drive switch off", { { 104, 1.0f } },
          [&] { effect.onButton->triggerClick(); pumpPending(); }, "104=0.000" },
        { "VCO-2 shape target", { { 74, 0.0f } },
          [&] { vcoMod.vco2ShapeButton->triggerClick(); pumpPending(); }, "74=1.000|99=0.000" },
        { "VCO-1 pitch target off", { { 71, 1.0f } },
          [&] { vcoMod.vco1PitchButton->triggerClick(); pumpPending(); }, "71=0.000|99=0.000" },
        { "VCF-MOD LFO knob on the pre page", { { 30, 1.0f }, { 84, 1.0f } },
          [&] { vcfMod.lfoKnob->setValue (1.0, juce::sendNotificationSync); }, "88=100.000" },
    };
    for (auto& c : cases)
    {
        // Preset values are written before the recorder is cleared, so only the action's own
        // writes are compared.
        setValues (c.before);
        recorder.clear();
        c.action();
        EXPECT_EQ (writes (recorder), c.expected) << c.what;
    }
    // The case "drive switch off" is the last to touch the effect, so the switch is expected to be
    // off here.
    EXPECT_TRUE (effect.onButton->getToggleState() == false);
    setValues ({ { 104, 0.0f } });
    // With the switch off, moving the drive knob must turn the button on as well as writing the
    // values.
    effect.driveKnob->setValue (0.9, juce::sendNotificationSync);
    EXPECT_TRUE (effect.onButton->getToggleState()) << "the drive knob shows the effect switched on";
}

TEST_F (SectionFixture, TalvoraModulationKnobsNeedSomethingToModulate)
{
    auto& talv = panel<TalvModulation>();
    struct Case { float freeze, delays; bool enabled; };
    // The cases put the freeze threshold between 0.49 and 0.5; any delays value above 0 is enough
    // on its own.
    for (auto c : { Case { 0.0f, 0.0f, false }, Case { 0.49f, 0.0f, false }, Case { 0.5f, 0.0f, true },
                    Case { 0.0f, 1.0f, true }, Case { 1.0f, 4.0f, true } })
    {
        setValues ({ { 97, c.freeze }, { 94, c.delays } });
        EXPECT_EQ (talv.lfoKnob->isEnabled(), c.enabled) << c.freeze << " " << c.delays;
        EXPECT_EQ (talv.env2Knob->isEnabled(), c.enabled) << c.freeze << " " << c.delays;
        // The delays knob stays enabled in every case, because it sets what the other two knobs
        // would modulate.
        EXPECT_TRUE (talv.delaysKnob->isEnabled());
    }
}

TEST_F (SectionFixture, FilterModulationFollowsThePageAndItsFilterSwitch)
{
    struct Case { float page, mainOn, preOn; int lfoId, env2Id; bool amounts, others; };
    // Page 0 binds ids 31 and 33 and follows switch 26; page 1 binds 88 and 89 and follows switch
    // 84; the other three knobs are enabled only on page 0 with its switch on.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.0f, 31, 33, true, true },
        { 0.0f, 0.0f, 1.0f, 31, 33, false, false },
        { 1.0f, 0.0f, 1.0f, 88, 89, true, false },
        { 1.0f, 1.0f, 0.0f, 88, 89, false, false },
    };
    // Each case is run twice: once with the values in place before the editor is built, and once
    // changed while it is attached; both paths must give the same bindings and enabled states.
    for (bool atAttach : { true, false })
        for (auto& c : cases)
        {
            if (atAttach)
            {
                editor.reset();
                // These values are written straight to the engine while no editor exists, so the
                // panel must pick them up when it is attached.
                for (auto [id, value] : { std::pair<int, float> { 30, c.page }, { 26, c.mainOn }, { 84, c.preOn } })
                    engine.setValueNotifyingHost (id, value, 0);
            }
            else
                setValues ({ { 30, c.page }, { 26, c.mainOn }, { 84, c.preOn } });

            auto& vcf = panel<VCFModulation>();
            const auto what = juce::String (atAttach ? "at attach " : "on change ") + juce::String (c.page)
                            + " " + juce::String (c.mainOn) + " " + juce::String (c.preOn);
            EXPECT_EQ (vcf.lfoKnob->parameterId, c.lfoId) << what;
            EXPECT_EQ (vcf.env2Knob->parameterId, c.env2Id) << what;
            EXPECT_EQ (vcf.lfoKnob->isEnabled(), c.amounts) << what;
            EXPECT_EQ (vcf.env2Knob->isEnabled(), c.amounts) << what;
            for (auto* knob : { vcf.env1Knob.get(), vcf.veloKnob.get(), vcf.keyKnob.get() })
                EXPECT_EQ (knob->isEnabled(), c.others) << what;
        }
}

TEST_F (SectionFixture, VcoTargetsShowTheirSwitches)
{
    auto& vcoMod = panel<VCOModulation>();
    // Each target switch must mirror its own parameter, with on and off mixed so that crossed
    // wiring fails.
    setValues ({ { 71, 1.0f }, { 72, 0.0f }, { 73, 0.0f }, { 74, 1.0f } });
    EXPECT_TRUE (vcoMod.vco1PitchButton->getToggleState());
    EXPECT_FALSE (vcoMod.vco2PitchButton->getToggleState());
    EXPECT_FALSE (vcoMod.vco1ShapeButton->getToggleState());
    EXPECT_TRUE (vcoMod.vco2ShapeButton->getToggleState());
    EXPECT_EQ (vcoMod.vco1PitchButton->getBounds(), juce::Rectangle<int> (196, 19, 25, 25));
}
}

namespace talvora::gui
{
TEST_F (SectionFixture, TheWholeEditorShowsEachKnobsFrameAtItsPlace)
{
    auto& a = area();
    auto shot = paintComponent (*editor);
    saveSnapshot (shot, "editor");
    // The whole editor is 980 by 711, and every knob's frame must be found inside this image.
    ASSERT_EQ (shot.getWidth(), 980);
    ASSERT_EQ (shot.getHeight(), 711);

    juce::Array<RotaryKnob*> knobs;
    collectKnobs (a, knobs);
    for (auto* knob : knobs)
    {
        // The knob alone: its opaque frame pixels must sit at the panel's
        // place plus (knob x + 2, knob y) in the whole editor.
        auto alone = paintComponent (*knob);
        // The knob's top left in editor coordinates is the sum of the area, panel and knob
        // positions; this holds while the knob's parent is a direct child of the area.
        const auto origin = a.getPosition() + knob->getParentComponent()->getPosition() + knob->getPosition();
        int compared = 0;
        // Only rows 0 to 37 are compared, above the value box, and columns 2 to 39, inside the
        // frame.
        for (int y = 0; y < 38; ++y)
            for (int x = 2; x < 40; ++x)
                if (alone.getPixelAt (x, y).getAlpha() == 255)
                {
                    ++compared;
                    // Only fully opaque pixels of the lone knob are compared, with a tolerance of
                    // 3, because translucent edges blend with the panel beneath.
                    ASSERT_TRUE (pixelIs (shot, origin.x + x, origin.y + y, alone.getPixelAt (x, y), 3))
                        << "knob " << knob->parameterId;
                }
        // Requiring more than 200 compared pixels keeps a knob that paints almost nothing from
        // passing the loop above trivially.
        EXPECT_GT (compared, 200) << "knob " << knob->parameterId;
        // Left of the frame, the front plate shows.
        EXPECT_EQ (alone.getPixelAt (0, 20).getAlpha(), 0) << "knob " << knob->parameterId;
    }
}
}
