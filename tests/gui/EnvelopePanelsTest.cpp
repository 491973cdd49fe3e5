// The ENV-1 and ENV-2 panels and their curve displays: where the controls
// sit, what each control writes, how the ENV-2 panel follows the current
// stage, what the displays draw from the engine's envelope values, and how
// the ENV-2 display picks and edits stages by mouse.

#include "engine/parameters/ParameterId.h"
#include "engine/parameters/UnitCurve.h"
#include "support/Mouse.h"
#include "support/Pixels.h"
#include "support/Placement.h"
#include "support/SectionFixture.h"
#include "support/TestWindow.h"
#include "ui/editor/panels/TalvoraEnvelope.h"
#include "ui/editor/panels/VCAComponent.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
namespace P = ParameterId;

struct EnvelopeFixture : SectionFixture
{
    VCAComponent& env1() { return panel<VCAComponent>(); }
    TalvoraEnvelope& env2() { return panel<TalvoraEnvelope>(); }

    /** Every Env-2 stage's time and level, then a change message. */
    void setStages (std::initializer_list<std::pair<float, float>> timesAndLevels)
    {
        int stage = 0;
        for (auto [time, level] : timesAndLevels)
        {
            engine.setValueNotifyingHost (P::env2Time, time, stage);
            engine.setValueNotifyingHost (P::env2Level, level, stage++);
        }
        engine.sendSynchronousChangeMessage();
    }

    /** A point of the ENV-2 display in the editor's coordinates. */
    juce::Point<int> inDisplay (int x, int y) { return editor->getLocalPoint (env2().display.get(), juce::Point<int> { x, y }); }
};

/** The column of the highest painted point of a curve display (the first of equals). */
int peakColumn (const juce::Image& image)
{
    int best = -1, bestTop = image.getHeight();
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < bestTop; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 128)
            {
                best = x;
                bestTop = y;
                break;
            }
    return best;
}

/** White, at any coverage the anti-aliasing leaves. */
bool isWhite (juce::Colour c)
{
    return c.getAlpha() > 60 && c.getRed() > 220 && c.getGreen() > 220 && c.getBlue() > 220;
}

/** The engine value a knob's normalised position stands for. */
float valueAt (MEngine& engine, int id, double normalised)
{
    const auto* slot = engine.getParameterSlot (id);
    return (float) denormaliseValue (slot->minimum, slot->maximum, slot->curve, normalised);
}
}

TEST_F (EnvelopeFixture, ControlsSitAtTheirPlacesWithTheirBindings)
{
    auto& a = env1();
    EXPECT_EQ (a.getBounds().getWidth(), 410);
    expectPlaces ({
        { "CURVE", a.curveKnob.get(), { 6, 86, 42, 52 } },       { "A", a.attackKnob.get(), { 58, 86, 42, 52 } },
        { "D", a.decayKnob.get(), { 110, 86, 42, 52 } },         { "S", a.sustainKnob.get(), { 162, 86, 42, 52 } },
        { "R", a.releaseKnob.get(), { 214, 86, 42, 52 } },       { "VELO", a.velocityKnob.get(), { 316, 86, 42, 52 } },
        { "SENS", a.sensitivityKnob.get(), { 368, 86, 42, 52 } }, { "display", a.display.get(), { 0, 10, 410, 54 } },
        { "CURVE caption", a.curveCaption.get(), { 2, 68, 50, 20 } },
        { "A caption", a.attackCaption.get(), { 58, 68, 42, 20 } },
        { "D caption", a.decayCaption.get(), { 106, 68, 50, 20 } },
        { "S caption", a.sustainCaption.get(), { 162, 68, 42, 20 } },
        { "R caption", a.releaseCaption.get(), { 214, 68, 42, 20 } },
        { "VELO caption", a.velocityCaption.get(), { 316, 68, 42, 20 } },
        { "SENS caption", a.sensitivityCaption.get(), { 368, 68, 42, 20 } },
    });

    auto& b = env2();
    EXPECT_EQ (b.getBounds().getWidth(), 420);
    expectPlaces ({
        { "EARLY", b.earlyKnob.get(), { 4, 86, 42, 52 } },        { "TIME", b.timeKnob.get(), { 185, 86, 42, 52 } },
        { "LEVEL", b.levelKnob.get(), { 237, 86, 42, 52 } },      { "CURVE", b.curveKnob.get(), { 289, 86, 42, 52 } },
        { "stage 0", b.stageButtons[0].get(), { 55, 91, 25, 25 } }, { "stage 1", b.stageButtons[1].get(), { 79, 91, 25, 25 } },
        { "stage 2", b.stageButtons[2].get(), { 104, 91, 25, 25 } }, { "stage 3", b.stageButtons[3].get(), { 129, 91, 25, 25 } },
        { "stage 4", b.stageButtons[4].get(), { 154, 91, 25, 25 } },
        { "REPEAT", b.repeatButton.get(), { 341, 82, 25, 25 } },  { "CENTER", b.centerButton.get(), { 341, 106, 25, 25 } },
        { "display", b.display.get(), { 0, 10, 410, 54 } },
        { "EARLY caption", b.earlyCaption.get(), { 0, 68, 50, 20 } },
        { "STAGE caption", b.stageCaption.get(), { 89, 68, 60, 20 } },
        { "TIME caption", b.timeCaption.get(), { 185, 68, 42, 20 } },
        { "LEVEL caption", b.levelCaption.get(), { 234, 68, 50, 20 } },
        { "CURVE caption", b.curveCaption.get(), { 287, 68, 50, 20 } },
        { "REPEAT caption", b.repeatCaption.get(), { 363, 82, 69, 25 } },
        { "CENTER caption", b.centerCaption.get(), { 363, 106, 93, 25 } },
    });
    EXPECT_EQ (b.repeatCaption->getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ (b.stageCaption->getJustificationType(), juce::Justification::centred);
}

TEST_F (EnvelopeFixture, Env1KnobsWriteTheirValuesAndOnlyShapeKnobsRedraw)
{
    auto& a = env1();
    EngineCallRecorder recorder (engine);
    struct Case { const char* what; RotaryKnob* knob; int id; bool redraws; };
    const Case cases[] = {
        { "A", a.attackKnob.get(), P::env1Attack, true },      { "D", a.decayKnob.get(), P::env1Decay, true },
        { "S", a.sustainKnob.get(), P::env1Sustain, true },    { "R", a.releaseKnob.get(), P::env1Release, true },
        { "CURVE", a.curveKnob.get(), P::env1AttackCurve, true },
        { "SENS", a.sensitivityKnob.get(), P::env1Sensitivity, false },
        { "VELO", a.velocityKnob.get(), P::env1Velocity, false },
    };
    for (auto& c : cases)
    {
        // The display's arrays are marked: a redraw renders them anew.
        a.display->curves[0][400] = -1.0f;
        recorder.clear();
        c.knob->setValue (0.3, juce::sendNotificationSync);
        const float expected = valueAt (engine, c.id, 0.3);
        EXPECT_EQ (writes (recorder), juce::String (c.id) + "=" + juce::String (expected, 3)) << c.what;
        EXPECT_NEAR (engine.getValue (c.id, 0), expected, 0.06) << c.what;
        EXPECT_EQ (a.display->curves[0][400] != -1.0f, c.redraws) << c.what;
    }
}

TEST_F (EnvelopeFixture, Env1DisplayDrawsTheShapeOfTheEngineValues)
{
    auto& display = *env1().display;
    setValues ({ { P::env1Time2, 0.0f }, { P::env1Decay, 300.0f }, { P::env1Sustain, -12.0f }, { P::env1Release, 300.0f } });

    setValues ({ { P::env1Attack, 20.0f } });
    auto shortAttack = paintComponent (display);
    saveSnapshot (shortAttack, "env1-display-short-attack");
    setValues ({ { P::env1Attack, 600.0f } });
    auto longAttack = paintComponent (display);
    saveSnapshot (longAttack, "env1-display-long-attack");

    // A longer attack moves the peak to the right; the peak reaches the top.
    EXPECT_LT (peakColumn (shortAttack), 30);
    EXPECT_GT (peakColumn (longAttack), 150);
    EXPECT_TRUE (pixelIs (longAttack, peakColumn (longAttack), 2, juce::Colour (0xff6e84b0), 40));

    // Both records hold the same values: both span the width, record 1 covers record 0.
    EXPECT_EQ (display.curves[0], display.curves[1]);
    EXPECT_GT (display.curves[1][300], 0.0f);

    // No time at all: nothing rendered, both curves flat at the bottom.
    setValues ({ { P::env1Attack, 0.0f }, { P::env1Decay, 0.0f }, { P::env1Release, 0.0f } });
    for (auto& curve : display.curves)
        EXPECT_EQ (std::count (curve.begin(), curve.end(), 0.0f), (long) curve.size());
    EXPECT_EQ (countPixels (paintComponent (display), { 0, 0, 410, 52 }, [] (juce::Colour c) { return c.getAlpha() > 128; }), 0);
}

TEST_F (EnvelopeFixture, Env2ButtonsWriteAndThePanelFollowsTheCurrentStage)
{
    auto& b = env2();
    TestWindow window (*editor);
    EngineCallRecorder recorder (engine);

    window.click (editor->getLocalPoint (b.stageButtons[3].get(), juce::Point<int> { 12, 12 }));
    EXPECT_EQ (writes (recorder), "23=3.000");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (b.stageButtons[(size_t) i]->getToggleState(), i == 3) << i;
    for (auto* knob : { b.timeKnob.get(), b.levelKnob.get(), b.curveKnob.get() })
        EXPECT_EQ (knob->subIndex, 3);

    // TIME on the current stage writes that stage and redraws.
    recorder.clear();
    b.timeKnob->setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (recorder.getCalls()[0], "set 18 " + juce::String (valueAt (engine, P::env2Time, 0.5), 3) + " 3");
    float total = 0.0f;
    for (int stage = 0; stage < 5; ++stage)
        total += engine.getValue (P::env2Time, stage);
    EXPECT_NEAR (b.display->stageEndX - b.display->stageStartX, 410.0f * engine.getValue (P::env2Time, 3) / total, 0.5f);

    struct Toggle { const char* what; juce::Button* button; int id; };
    for (auto& t : { Toggle { "REPEAT", b.repeatButton.get(), P::env2Repeat }, Toggle { "CENTER", b.centerButton.get(), P::env2Center } })
        for (float expected : { engine.getValue (t.id, 0) > 0.5f ? 0.0f : 1.0f, engine.getValue (t.id, 0) > 0.5f ? 1.0f : 0.0f })
        {
            recorder.clear();
            window.click (editor->getLocalPoint (t.button, juce::Point<int> { 12, 12 }));
            EXPECT_EQ (recorder.getCalls().joinIntoString ("|"),
                       "set " + juce::String (t.id) + " " + juce::String (expected, 3) + " 1|set 99 0.000 0|render all")
                << t.what;
            EXPECT_EQ (t.button->getToggleState(), expected > 0.5f) << t.what;
        }

    // A stage the buttons cannot show leaves them alone but still binds the knobs.
    engine.changeSound ([] (SoundSettings& s) { s.env2.selectedStage = 7; });
    b.update();
    EXPECT_TRUE (b.stageButtons[3]->getToggleState());
    EXPECT_EQ (b.timeKnob->subIndex, 7);

    for (auto [active, enabled] : { std::pair { 0.0f, false }, { 1.0f, true } })
    {
        setValues ({ { P::talvActive, active } });
        EXPECT_EQ (b.earlyKnob->isEnabled(), enabled) << active;
    }
}

TEST_F (EnvelopeFixture, Env2DisplayDrawsStageCentreLineAndEarlyMarker)
{
    auto& d = *env2().display;
    // Five equal stages at level 0: the centred curve lies on the bottom edge.
    setStages ({ { 100.0f, 0.0f }, { 100.0f, 0.0f }, { 100.0f, 0.0f }, { 100.0f, 0.0f }, { 100.0f, 0.0f } });
    const juce::Colour curve (0xff80969b);

    setValues ({ { P::env2Center, 1.0f }, { P::env2Stage, 3.0f }, { P::talvActive, 0.0f } });
    auto centred = paintComponent (d);
    saveSnapshot (centred, "env2-display-centred");
    EXPECT_GT (countPixels (centred, { 0, 26, 410, 2 }, isWhite), 150);
    // Only the current stage's column is highlighted: stage 3 spans 246..328.
    EXPECT_GT (centred.getPixelAt (287, 10).getAlpha(), 0);
    EXPECT_EQ (centred.getPixelAt (120, 10).getAlpha(), 0);
    EXPECT_EQ (countPixels (centred, { 0, 0, 410, 3 }, isWhite), 0);

    // Levels at the top, not centred: the curve fills the display, the current stage brighter.
    setStages ({ { 100.0f, 100.0f }, { 100.0f, 100.0f }, { 100.0f, 100.0f }, { 100.0f, 100.0f }, { 100.0f, 100.0f } });
    setValues ({ { P::env2Center, 0.0f }, { P::env2Stage, 1.0f } });
    auto filled = paintComponent (d);
    saveSnapshot (filled, "env2-display-stage-1");
    EXPECT_EQ (countPixels (filled, { 0, 26, 410, 2 }, isWhite), 0);
    EXPECT_TRUE (pixelIs (filled, 300, 30, curve, 3));
    EXPECT_GT (filled.getPixelAt (120, 30).getBrightness(), curve.getBrightness() + 0.05f);

    // The EARLY marker (levels halfway, so only the marker reaches the top rows):
    // drawn only while the delay clouds are on, wrapped into the cycle by REPEAT.
    setStages ({ { 100.0f, 50.0f }, { 100.0f, 50.0f }, { 100.0f, 50.0f }, { 100.0f, 50.0f }, { 100.0f, 50.0f } });
    setValues ({ { P::env2Early, 45.0f }, { P::env2Repeat, 1.0f }, { P::talvActive, 1.0f } });
    const float renderMs = engine.getValue (P::talvRender, 0);
    float expected = renderMs * 0.45f;
    while (expected > 500.0f)
        expected -= 500.0f;
    EXPECT_NEAR (d.earlyX, expected * 410.0f / 500.0f, 0.5f);
    auto marked = paintComponent (d);
    saveSnapshot (marked, "env2-display-early");
    const int x = juce::roundToInt (d.earlyX);
    ASSERT_GT (x, 20);
    ASSERT_LT (x, 390);
    EXPECT_GT (countPixels (marked, { juce::jlimit (0, 405, x - 3), 0, 6, 3 }, isWhite), 3);
    setValues ({ { P::talvActive, 0.0f } });
    EXPECT_EQ (countPixels (paintComponent (d), { 0, 0, 410, 3 }, isWhite), 0);

    setValues ({ { P::env2Repeat, 0.0f }, { P::talvActive, 1.0f } });
    EXPECT_NEAR (d.earlyX, renderMs * 0.45f * 410.0f / 500.0f, 0.5f);

    // No time in any stage: no time axis, nothing to pick, and nothing fails.
    setStages ({ { 0.0f, 50.0f }, { 0.0f, 50.0f }, { 0.0f, 50.0f }, { 0.0f, 50.0f }, { 0.0f, 50.0f } });
    paintComponent (d);
    for (auto& area : d.stageAreas)
        EXPECT_EQ (area.getWidth(), 0.0f);
}

TEST_F (EnvelopeFixture, Env2DisplayPicksByClickAndEditsByDrag)
{
    auto& b = env2();
    // Stage 2 takes no time: its area has no width, stage 3 spans 205..307.
    setStages ({ { 100.0f, 100.0f }, { 100.0f, 0.0f }, { 0.0f, 100.0f }, { 100.0f, 0.0f }, { 100.0f, 50.0f } });
    setValues ({ { P::env2Stage, 1.0f } });
    TestWindow window (*editor);
    Mouse mouse (window);
    EngineCallRecorder recorder (engine);

    // A click picks the stage under it, never the zero-time one: engine state only, nothing written.
    mouse.click (inDisplay (205, 30));
    EXPECT_EQ (engine.getValue (P::env2Stage, 0), 3.0f);
    EXPECT_TRUE (b.stageButtons[3]->getToggleState());
    EXPECT_EQ (b.timeKnob->subIndex, 3);
    EXPECT_EQ (writes (recorder), "");

    struct Case { const char* what; juce::Point<int> to; int changed, unchanged; };
    const Case cases[] = {
        { "right lengthens only the time", { 337, 30 }, P::env2Time, P::env2Level },
        { "up raises only the level", { 287, 5 }, P::env2Level, P::env2Time },
    };
    for (auto& c : cases)
    {
        const float before = engine.getValue (c.changed, 3), other = engine.getValue (c.unchanged, 3);
        recorder.clear();
        mouse.down (inDisplay (287, 30));
        mouse.dragTo (inDisplay (c.to.x, c.to.y));
        mouse.up (inDisplay (c.to.x, c.to.y));
        EXPECT_GT (engine.getValue (c.changed, 3), before) << c.what;
        EXPECT_EQ (engine.getValue (c.unchanged, 3), other) << c.what;
        const auto calls = recorder.getCalls();
        ASSERT_EQ (calls.size(), 3) << c.what << calls.joinIntoString ("|");
        EXPECT_TRUE (calls[0].startsWith ("set " + juce::String (c.changed) + " ")) << c.what;
        EXPECT_TRUE (calls[0].endsWith (" 3")) << c.what;
        EXPECT_EQ (calls[1], "render true") << c.what;
        EXPECT_EQ (calls[2], "render false") << c.what;
        EXPECT_NEAR (valueAt (engine, P::env2Time, b.timeKnob->getValue()), engine.getValue (P::env2Time, 3), 0.5f)
            << c.what;
    }

    // Far drags clamp at the slots' ends.
    mouse.down (inDisplay (287, 30));
    mouse.dragTo ({ 0, 0 });
    mouse.up ({ 0, 0 });
    const auto* timeSlot = engine.getParameterSlot (P::env2Time);
    const auto* levelSlot = engine.getParameterSlot (P::env2Level);
    ASSERT_NE (timeSlot, nullptr);
    ASSERT_NE (levelSlot, nullptr);
    EXPECT_NEAR (engine.getValue (P::env2Time, 3), timeSlot->minimum, 1.0e-3);
    EXPECT_NEAR (engine.getValue (P::env2Level, 3), levelSlot->maximum, 1.0e-3);
}
}
