// The filter, LFO and oscillator panels: where their controls sit, what each
// control writes in which order, how the filter's pages re-bind its controls,
// and what update shows and enables for the engine's values.

#include "engine/parameters/ParameterId.h"
#include "support/Pixels.h"
#include "support/Placement.h"
#include "support/SectionFixture.h"
#include "support/TestWindow.h"
#include "ui/editor/panels/FilterComponent.h"
#include "ui/editor/panels/LFO1Component.h"
#include "ui/editor/panels/ModulationPanels.h"
#include "ui/editor/panels/VCOComponent.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
namespace P = ParameterId;

struct PanelsFixture : SectionFixture
{
    FilterComponent& filter() { return panel<FilterComponent>(); }
    LFO1Component& lfo() { return panel<LFO1Component>(); }
    // Each accessor hands back the editor's panel of that type through the section fixture's
    // lookup; vco takes 0 for the first oscillator and 1 for the second, matching the panel's own
    // vcoIndex.
    VCOComponent& vco (int index) { return panel<VCOComponent> (index); }

    /** Chooses an item as the user does: the box tells its listeners on the next turn of the loop. */
    static void choose (MComboBox& box, int itemId)
    {
        box.setSelectedId (itemId);
        // Running the pending messages delivers the box's change before the caller reads the
        // recorder; without this step the writes would still be empty when checked.
        pumpPending();
    }

    /** Clicks the component's point in the window that shows the editor. */
    void clickAt (TestWindow& window, juce::Component& target, juce::Point<int> point)
    {
        // The point is in the target's own coordinates and is turned into the editor's. For
        // example, (15, 10) on the PRE caption, which sits at (76, 0) in the filter panel, becomes
        // (91, 10) in the panel, shifted by the panel's place in the editor.
        window.click (editor->getLocalPoint (&target, point));
    }

    /** Types the text into a label's editor and leaves it, keeping the text. */
    static void type (juce::Label& label, const juce::String& text)
    {
        // A failed assertion returns from this void helper before the null editor is used; setText
        // with false changes the text quietly, and hideEditor (false) keeps it, so the label
        // applies it on leaving.
        label.showEditor();
        ASSERT_NE (label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setText (text, false);
        label.hideEditor (false);
    }
};

// Lists each item as "text=id" in menu order, joined by "|", so the id a box writes from can be
// checked next to its caption, as in "LP 1=2".
juce::String itemsOf (const MComboBox& box)
{
    juce::StringArray items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i) + "=" + juce::String (box.getItemForIndex (i)->itemId));
    return items.joinIntoString ("|");
}
}

TEST_F (PanelsFixture, ControlsSitAtTheirPlacesAndTheBoxesOfferTheirItems)
{
    auto& f = filter();
    EXPECT_EQ (f.getName(), "Filter");
    expectPlaces ({
        { "CUT", f.cutoffKnob.get(), { 82, 43, 42, 52 } },        { "RES", f.resonanceKnob.get(), { 134, 43, 42, 52 } },
        { "CUT caption", f.cutoffCaption.get(), { 82, 25, 42, 20 } },
        { "RES caption", f.resonanceCaption.get(), { 134, 25, 42, 20 } },
        { "type", f.typeBox.get(), { 6, 52, 65, 20 } },           { "type caption", f.typeCaption.get(), { 2, 25, 80, 20 } },
        { "ACTIVE", f.activeButton.get(), { 2, 75, 25, 25 } },    { "ACTIVE caption", f.activeCaption.get(), { 23, 75, 48, 25 } },
        { "MAIN tab", f.mainTab.get(), { 119, -4, 70, 30 } },     { "PRE tab", f.preTab.get(), { 49, -4, 70, 30 } },
        { "MAIN caption", f.mainCaption.get(), { 140, 0, 40, 20 } }, { "PRE caption", f.preCaption.get(), { 76, 0, 30, 20 } },
        { "pre light", f.preLight.get(), { 57, 6, 8, 8 } },       { "main light", f.mainLight.get(), { 127, 6, 8, 8 } },
        { "ACTIVE hit area", f.activeHitArea.get(), { 25, 75, 50, 24 } },
    });
    // The ids skip values; the later tests show each item writing its id minus one, so "HP 2=13"
    // writes 12 and a stored 4 shows "LP 4".
    EXPECT_EQ (itemsOf (*f.typeBox), "LP 1=2|LP 2=3|LP 4=5|LP 1 BP 2=6|LP 2 BP 2=7|BP 2=8|BP 4=9|HP 1=12|HP 2=13|HP 4=15");
    // The two tab pictures differ by one pixel in width, 66 for MAIN and 65 for PRE, and both are
    // 18 high, in the normal and the down state alike.
    for (auto [tab, width] : { std::pair { f.mainTab.get(), 66 }, { f.preTab.get(), 65 } })
    {
        EXPECT_EQ (tab->getNormalImage().getBounds(), juce::Rectangle<int> (width, 18)) << tab->getName();
        EXPECT_EQ (tab->getDownImage().getBounds(), juce::Rectangle<int> (width, 18)) << tab->getName();
    }
    EXPECT_EQ (f.mainLight->getNormalImage().getBounds(), juce::Rectangle<int> (8, 8));
    EXPECT_EQ (f.mainLight->getDownImage().getBounds(), juce::Rectangle<int> (8, 8));
    // The hit area lies over the caption, the lights and captions over the tabs.
    EXPECT_GT (f.getIndexOfChildComponent (f.activeHitArea.get()), f.getIndexOfChildComponent (f.activeCaption.get()));
    EXPECT_GT (f.getIndexOfChildComponent (f.mainCaption.get()), f.getIndexOfChildComponent (f.preTab.get()));
    EXPECT_GT (f.getIndexOfChildComponent (f.mainLight.get()), f.getIndexOfChildComponent (f.mainTab.get()));

    auto& l = lfo();
    EXPECT_EQ (l.getName(), "LFO1");
    expectPlaces ({
        { "EARLY caption", l.earlyCaption.get(), { 6, 0, 42, 20 } }, { "EARLY", l.earlyKnob.get(), { 6, 18, 42, 52 } },
        { "LATE caption", l.lateCaption.get(), { 58, 0, 42, 20 } },  { "LATE", l.lateKnob.get(), { 58, 18, 42, 52 } },
        { "RATE caption", l.rateCaption.get(), { 110, 0, 42, 20 } }, { "RATE", l.rateKnob.get(), { 110, 18, 42, 52 } },
        { "nominator", l.numeratorLabel.get(), { 110, 19, 42, 15 } },
        { "denominator", l.denominatorLabel.get(), { 110, 36, 42, 15 } },
        { "WAVE caption", l.waveCaption.get(), { 165, 0, 70, 20 } }, { "wave", l.waveBox.get(), { 165, 28, 70, 20 } },
        { "sync", l.syncButton.get(), { 165, 50, 25, 25 } },         { "SYNC caption", l.syncCaption.get(), { 187, 50, 42, 25 } },
        { "PHASE caption", l.phaseCaption.get(), { 247, 0, 42, 20 } }, { "PHASE", l.phaseKnob.get(), { 247, 18, 42, 52 } },
    });
    for (auto* label : { l.numeratorLabel.get(), l.denominatorLabel.get() })
    {
        // The ratio labels open their editors on a single click as well as a double click.
        EXPECT_TRUE (label->isEditableOnSingleClick() && label->isEditableOnDoubleClick());
        EXPECT_FALSE (label->doesLossOfFocusDiscardChanges()) << "leaving the label keeps the typed text";
    }
    EXPECT_EQ (itemsOf (*l.waveBox), "Triangle=1|Sine=2|Saw=3|Square=4|Exp=5|3 Step=6|Rand Glide=7|Rand Hold=8");

    for (int index : { 0, 1 })
    {
        auto& v = vco (index);
        EXPECT_EQ (v.vcoIndex, index);
        // The two oscillator panels have the same size and differ only in x, 17 and 352, so the
        // same child places hold for both.
        EXPECT_EQ (v.getBounds(), index == 0 ? juce::Rectangle<int> (17, 33, 240, 80) : juce::Rectangle<int> (352, 33, 240, 80));
        expectPlaces ({
            { "SEMI", v.semitonesKnob.get(), { 137, 18, 42, 52 } }, { "CENTS", v.centsKnob.get(), { 189, 18, 42, 52 } },
            { "SHAPE", v.shapeKnob.get(), { 85, 18, 42, 52 } },     { "WAVE caption", v.waveCaption.get(), { 6, 0, 70, 20 } },
            { "SHAPE caption", v.shapeCaption.get(), { 81, 0, 50, 20 } },
            { "SEMI caption", v.semitonesCaption.get(), { 133, 0, 50, 20 } },
            { "CENTS caption", v.centsCaption.get(), { 185, 0, 50, 20 } }, { "wave", v.waveBox.get(), { 6, 28, 70, 20 } },
        });
        // Each instance reads and writes its own ids only.
        const int base = index == 0 ? P::vco1Wave : P::vco2Wave;
        // After the wave id come semitones, cents and shape, in that order, for either oscillator.
        EXPECT_EQ (v.semitonesKnob->parameterId, base + 1);
        EXPECT_EQ (v.centsKnob->parameterId, base + 2);
        EXPECT_EQ (v.shapeKnob->parameterId, base + 3);
    }

    // The wave list shows a separator before the noises and before "Off".
    setValues ({ { P::vco1Wave, 0.0f } });
    TestWindow window (*editor);
    // The window must be on screen for the popup to open; in the expected rows the marked row is
    // the stored wave 0 and "-" is a separator.
    vco (0).waveBox->showPopup();
    EXPECT_EQ (openMenuRows().joinIntoString ("|"),
               "Sine [x]|Triangle|Square|Saw|-|White|Pink|Brown|Geiger|Dirac|-|Off");
}

TEST_F (PanelsFixture, FilterTabsSwitchThePageAndRebindTheControls)
{
    // The main page starts with both filters on, so the type box can show either type: a main type
    // of 4 is item 5, "LP 4", and a pre type of 12 is item 13, "HP 2".
    setValues ({ { P::filterPage, 0.0f }, { P::vcfOn, 1.0f }, { P::talvFilterActive, 1.0f },
                 { P::vcfType, 4.0f }, { P::talvFilterType, 12.0f } });
    auto& f = filter();
    TestWindow window (*editor);
    EngineCallRecorder recorder (engine);

    struct Case { const char* what; juce::Component* target; juce::Point<int> at; const char* expected; bool pre; };
    const Case cases[] = {
        // A click on a tab's caption text goes through to the tab.
        { "PRE caption", f.preCaption.get(), { 15, 10 }, "30=1.000", true },
        { "PRE tab again", f.preTab.get(), { 60, 20 }, "30=1.000", true },
        { "MAIN caption", f.mainCaption.get(), { 20, 10 }, "30=0.000", false },
    };
    for (auto& c : cases)
    {
        recorder.clear();
        clickAt (window, *c.target, c.at);
        EXPECT_EQ (writes (recorder), c.expected) << c.what;
        pumpPending(); // the engine's change message for the page

        // The knobs keep their objects and change only the id they read and write, so a listener
        // on the knob follows the page.
        EXPECT_EQ (f.cutoffKnob->parameterId, c.pre ? P::talvCutoff : P::vcfCutoff) << c.what;
        EXPECT_EQ (f.resonanceKnob->parameterId, c.pre ? P::talvResonance : P::vcfResonance) << c.what;
        EXPECT_EQ (f.typeCaption->getText(), c.pre ? "PRE TYPE" : "MAIN TYPE") << c.what;
        EXPECT_EQ (f.typeBox->getText(), c.pre ? "HP 2" : "LP 4") << c.what;
        // Only the caption of the shown page is enabled.
        EXPECT_EQ (f.preCaption->isEnabled(), c.pre) << c.what;
        EXPECT_EQ (f.mainCaption->isEnabled(), ! c.pre) << c.what;
        EXPECT_EQ (f.preTab->getToggleState(), c.pre) << c.what;
        EXPECT_EQ (f.mainTab->getToggleState(), ! c.pre) << c.what;
        // The filter-modulation panel follows the page through the engine's change message.
        EXPECT_EQ (panel<VCFModulation>().lfoKnob->parameterId, c.pre ? P::talvFilterModLfo : P::vcfModLfo) << c.what;
    }

    // On the pre page the knobs edit the pre filter.
    clickAt (window, *f.preTab, { 40, 15 });
    recorder.clear();
    // One knob move gives one write, and it goes to an id other than the main resonance, whose
    // engine value below stays 0.
    f.resonanceKnob->setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (writes (recorder), "87=100.000");
    EXPECT_EQ (engine.getValue (P::vcfResonance, 0), 0.0f);
}

TEST_F (PanelsFixture, FilterActiveTypeAndLightsWorkOnTheFilterOfThePage)
{
    auto& f = filter();
    TestWindow window (*editor);
    EngineCallRecorder recorder (engine);

    // before holds the engine values to set first, and enabledAfter is the state expected for the
    // ACTIVE switch and for the three controls it governs.
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, float>> before;
        std::function<void()> action;
        const char* expected;
        bool enabledAfter;
    };
    // In the caption case the click at (30, 12) lands at (53, 87) in the panel, which lies inside
    // the hit area (25..75, 75..99), so the hit area takes it. The pre-page writes each end with a
    // "99=0.000" entry; the main-page writes here have none.
    const Case cases[] = {
        { "ACTIVE on the main page", { { P::filterPage, 0.0f }, { P::vcfOn, 0.0f } },
          [&] { clickAt (window, *f.activeButton, { 12, 12 }); }, "26=1.000", true },
        { "ACTIVE caption text on the pre page", { { P::filterPage, 1.0f }, { P::talvFilterActive, 1.0f } },
          [&] { clickAt (window, *f.activeCaption, { 30, 12 }); }, "84=0.000|99=0.000", false },
        // The engine value decides, not the switch's own state.
        { "ACTIVE with the switch out of step", { { P::filterPage, 0.0f }, { P::vcfOn, 0.0f } },
          [&] { f.activeButton->setToggleState (true, juce::dontSendNotification);
                // The switch shows on while the engine holds 0, yet the click still writes 1.
                clickAt (window, *f.activeButton, { 12, 12 }); }, "26=1.000", true },
        { "HP 2 on the main page", { { P::filterPage, 0.0f }, { P::vcfOn, 1.0f } },
          [&] { choose (*f.typeBox, 13); }, "27=12.000", true },
        { "HP 2 on the pre page", { { P::filterPage, 1.0f }, { P::talvFilterActive, 1.0f } },
          [&] { choose (*f.typeBox, 13); }, "85=12.000|99=0.000", true },
    };
    for (auto& c : cases)
    {
        // Only the listed values are set, and the rest carry over from the case before, so each
        // case names the page and that page's on value.
        setValues (c.before);
        recorder.clear();
        c.action();
        EXPECT_EQ (writes (recorder), c.expected) << c.what;
        EXPECT_EQ (f.activeButton->getToggleState(), c.enabledAfter) << c.what;
        // The casts give the braced list one element type; the loop variable's type does not take
        // part in deducing it.
        for (juce::Component* control : { (juce::Component*) f.cutoffKnob.get(), (juce::Component*) f.resonanceKnob.get(),
                                           (juce::Component*) f.typeBox.get() })
            EXPECT_EQ (control->isEnabled(), c.enabledAfter) << c.what;
    }

    // Each light shows its own filter on both pages.
    for (float page : { 0.0f, 1.0f })
        for (auto [mainOn, preOn] : { std::pair { 1.0f, 0.0f }, { 0.0f, 1.0f } })
        {
            // The two pairs light one filter at a time on each page, so a light that followed the
            // page instead of its own filter would fail.
            setValues ({ { P::filterPage, page }, { P::vcfOn, mainOn }, { P::talvFilterActive, preOn } });
            EXPECT_EQ (f.mainLight->getToggleState(), mainOn > 0.5f) << page << " " << mainOn;
            EXPECT_EQ (f.preLight->getToggleState(), preOn > 0.5f) << page << " " << preOn;
        }

    // The lit light shows in the panel's picture, inside its tab.
    setValues ({ { P::filterPage, 0.0f }, { P::vcfOn, 1.0f }, { P::talvFilterActive, 0.0f } });
    auto shot = paintComponent (f);
    saveSnapshot (shot, "filter-panel");
    // (131, 10) lies inside the main light at (127, 6, 8, 8), and (61, 10) inside the pre light at
    // (57, 6, 8, 8).
    const auto lit = shot.getPixelAt (131, 10), unlit = shot.getPixelAt (61, 10);
    EXPECT_GT (lit.getRed() - lit.getBlue(), 60) << "the main light glows orange";
    EXPECT_LT (unlit.getBrightness(), 0.4f) << "the pre light is dark";

    // A stored mode the box does not offer shows an empty caption; choosing an item then writes its mode.
    setValues ({ { P::filterPage, 0.0f }, { P::vcfType, 3.0f } });
    // The stored 3 would be item 4, which the box lacks, so nothing is selected and the id reads
    // 0.
    EXPECT_EQ (f.typeBox->getText(), "");
    EXPECT_EQ (f.typeBox->getSelectedId(), 0);
    // Showing the value writes nothing back, so the engine keeps 3.
    EXPECT_EQ (engine.getValue (P::vcfType, 0), 3.0f);
    recorder.clear();
    // Item 2 writes 1.
    choose (*f.typeBox, 2);
    EXPECT_EQ (writes (recorder), "27=1.000");
}

TEST_F (PanelsFixture, LfoSyncRatioAndWaveWriteThenRerender)
{
    // With sync off, the ratio labels are hidden and the rate knob serves.
    setValues ({ { P::lfoSync, 0.0f }, { P::lfoWave, 0.0f } });
    auto& l = lfo();
    TestWindow window (*editor);
    EngineCallRecorder recorder (engine);

    EXPECT_FALSE (l.numeratorLabel->isVisible());
    EXPECT_TRUE (l.rateKnob->isEnabled());

    clickAt (window, *l.syncButton, { 12, 12 });
    // The sync write comes first, then the "99=0.000" entry.
    EXPECT_EQ (writes (recorder), "41=1.000|99=0.000");
    EXPECT_TRUE (l.numeratorLabel->isVisible());
    EXPECT_TRUE (l.denominatorLabel->isVisible());
    EXPECT_FALSE (l.rateKnob->isEnabled());
    EXPECT_TRUE (l.rateKnob->hidden);
    // Below the labels, where the knob's strip would show, nothing is drawn.
    const juce::Rectangle<int> belowLabels (112, 52, 38, 4);
    auto synced = paintComponent (l);
    saveSnapshot (synced, "lfo-panel-synced");
    EXPECT_EQ (countPixels (synced, belowLabels, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);

    struct Case { const char* what; MLabel* label; const char* text; const char* expected; const char* shownAfter; };
    const Case cases[] = {
        { "nominator 3", l.numeratorLabel.get(), "3", "46=3.000|99=0.000", "3" },
        { "denominator 2.6", l.denominatorLabel.get(), "2.6", "47=2.600|99=0.000", "3" },
        // Text that is no number keeps the ratio the panel had, as Escape
        // does; nothing is written and the label shows the kept value again.
        { "denominator in letters", l.denominatorLabel.get(), "x4", "", "3" },
        { "nominator in letters", l.numeratorLabel.get(), "abc", "", "3" },
        { "nominator emptied", l.numeratorLabel.get(), "", "", "3" },
        { "denominator with a tail", l.denominatorLabel.get(), "5x", "", "3" },
        // The ratio's top is 32, however large the typed number.
        { "denominator past the top", l.denominatorLabel.get(), "3000000000", "47=32.000|99=0.000", "32" },
        { "nominator 1e999", l.numeratorLabel.get(), "1e999", "46=32.000|99=0.000", "32" },
    };
    // Nothing resets between cases, so each one starts from the ratio the case before left: the
    // letters cases keep the 2.6 from earlier, which shows as 3.
    for (auto& c : cases)
    {
        recorder.clear();
        type (*c.label, c.text);
        EXPECT_EQ (writes (recorder), c.expected) << c.what;
        // The label shows the written value rounded to a whole number, so a typed 2.6 writes 2.600
        // and shows "3".
        EXPECT_EQ (c.label->getText(), c.shownAfter) << c.what;
    }

    recorder.clear();
    // Item 8 writes 7 and then shows "Rand Hold".
    choose (*l.waveBox, 8);
    EXPECT_EQ (writes (recorder), "40=7.000|99=0.000");
    EXPECT_EQ (l.waveBox->getText(), "Rand Hold");

    clickAt (window, *l.syncButton, { 12, 12 });
    EXPECT_FALSE (l.numeratorLabel->isVisible());
    EXPECT_TRUE (l.rateKnob->isEnabled());
    EXPECT_FALSE (l.rateKnob->hidden);
    // Once sync is off the knob is drawn again in the same strip, so more than 20 visible pixels
    // show up where there were none.
    EXPECT_GT (countPixels (paintComponent (l), belowLabels, [] (juce::Colour c) { return c.getAlpha() > 0; }), 20);
}

TEST_F (PanelsFixture, LfoEarlyKnobNeedsTheDelayClouds)
{
    auto& l = lfo();
    // The third step turns the value off again, which checks that the knob is disabled again after
    // it was enabled.
    for (auto [active, enabled] : { std::pair { 0.0f, false }, { 1.0f, true }, { 0.0f, false } })
    {
        setValues ({ { P::talvActive, active } });
        EXPECT_EQ (l.earlyKnob->isEnabled(), enabled) << active;
        EXPECT_TRUE (l.lateKnob->isEnabled());
        EXPECT_TRUE (l.phaseKnob->isEnabled());
    }
}

TEST_F (PanelsFixture, OscillatorWaveDecidesWhichKnobsServe)
{
    // tuning is the expected state of the semitones and cents knobs, and shape that of the shape
    // knob.
    struct Case { float wave; const char* shown; bool tuning, shape; };
    const Case cases[] = {
        { 0.0f, "Sine", true, true },      { 3.0f, "Saw", true, true },     { 4.0f, "White", false, false },
        { 5.0f, "Pink", false, false },    { 6.0f, "Brown", false, true },  { 7.0f, "Geiger", false, true },
        { 9.0f, "Sine", false, true },     { 11.0f, "Dirac", false, false }, { 12.0f, "Off", false, false },
    };
    // The second oscillator reads vco2Wave, so every value below goes only to it.
    auto& v = vco (1);
    for (auto& c : cases)
    {
        setValues ({ { P::vco2Wave, c.wave } });
        EXPECT_EQ (v.waveBox->getText(), c.shown) << c.wave;
        EXPECT_EQ (v.semitonesKnob->isEnabled(), c.tuning) << c.wave;
        EXPECT_EQ (v.centsKnob->isEnabled(), c.tuning) << c.wave;
        EXPECT_EQ (v.shapeKnob->isEnabled(), c.shape) << c.wave;
        // Values such as 9, which shows "Sine" yet disables tuning, are shown as they are and
        // never corrected in the engine.
        EXPECT_EQ (engine.getValue (P::vco2Wave, 0), c.wave) << "the panel writes nothing back";
    }
}

TEST_F (PanelsFixture, OscillatorChoicesWriteTheirOwnWaveThenRerender)
{
    setValues ({ { P::vco1Wave, 0.0f }, { P::vco2Wave, 0.0f } });
    EngineCallRecorder recorder (engine);

    // Item 7 writes 6, the wave that shows "Brown".
    choose (*vco (1).waveBox, 7);
    EXPECT_EQ (writes (recorder), "63=6.000|99=0.000");

    // Dirac on VCO-1 switches VCO-2 off; its panel shows it at the next change message.
    recorder.clear();
    // Item 12 writes 11, the wave that shows "Dirac".
    choose (*vco (0).waveBox, 12);
    EXPECT_EQ (writes (recorder), "58=11.000|99=0.000");
    // Sending the engine's change message at once lets the second panel read the new values
    // without a turn of the message loop.
    engine.sendSynchronousChangeMessage();
    auto& second = vco (1);
    EXPECT_EQ (second.waveBox->getText(), "Off");
    EXPECT_FALSE (second.semitonesKnob->isEnabled());
    EXPECT_FALSE (second.centsKnob->isEnabled());
    EXPECT_FALSE (second.shapeKnob->isEnabled());
}
}
