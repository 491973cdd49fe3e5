/*
 * Draws a per-pixel-column preview of Env-2 and turns mouse input into edits of the current stage.
 * refresh copies the engine's Env-2 settings, has the engine fill curve, and works out the stage
 * rectangles, the highlighted span and the EARLY x from the stage times; paint only draws these
 * cached values. mouseDown picks a stage and records the normalised start level and time.
 * mouseDrag writes offsets from those start values and requests a render, and mouseUp sends one
 * more request with false. After each edit, a TalvoraEnvelope parent is told to update.
 */
#include "ui/editor/panels/TalvEnvDisplay.h"

#include "engine/MEngine.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"
#include "engine/parameters/UnitCurve.h"
#include "ui/editor/panels/TalvoraEnvelope.h"

#include <algorithm>

namespace talvora
{
namespace P = ParameterId;

namespace
{
const juce::Colour curveFill (0xff80969b);
}

TalvEnvDisplay::TalvEnvDisplay()
{
    setName ("envelope display");
}

void TalvEnvDisplay::attach()
{
    EngineBase::attach();
    // curve is sized to the width at attach and is not resized later. A negative width gives an
    // empty curve, and paint then draws nothing.
    curve.assign ((size_t) std::max (0, getWidth()), 0.0f);
    refresh();
}

int TalvEnvDisplay::currentStage() const
{
    return settingsCopy.selectedStage;
}

void TalvEnvDisplay::refresh()
{
    // The curve is cleared first, so without an engine it stays flat at zero.
    std::fill (curve.begin(), curve.end(), 0.0f);
    if (engine == nullptr)
        return;

    const int w = (int) curve.size();
    const float h = (float) getHeight();
    settingsCopy = engine->getSound().env2;
    engine->renderTalvoraEnvelopePreview (curve.data(), w);

    float t[Env2Settings::numStages];
    float total = 0.0f;
    for (int i = 0; i < Env2Settings::numStages; ++i)
    {
        t[i] = settingsCopy.stages[i].timeMs;
        total += t[i];
    }

    const int s = currentStage();
    // before sums the times of the stages ahead of the current one; through also includes the
    // current one. For example, times 100, 200, 300, 0, 0 with stage 1 give before 100 and through
    // 300; with w 410 and total 600, the highlight spans x 68.3 to 205.
    float before = 0.0f, through = t[0];
    for (int i = 0; i < s && i < Env2Settings::numStages; ++i)
        before += t[i];
    for (int i = 1; i <= s && i < Env2Settings::numStages; ++i)
        through += t[i];

    // With every stage at zero time there is no time axis: everything sits at
    // the left edge and no stage can be picked by a click.
    const float scale = total > 0.0f ? (float) w / total : 0.0f;
    stageStartX = scale * before;
    stageEndX = scale * through;
    // A zero-time last stage would start at w, past the last column; moving it back one pixel
    // keeps it inside.
    if (stageStartX >= (float) w)
        stageStartX -= 1.0f;

    float x = 0.0f;
    for (int i = 0; i < Env2Settings::numStages; ++i)
    {
        // Stage rectangles sit end to end at full height, so mouseDown can hit-test a click by
        // time position. A zero-time stage gets zero width and can never be clicked.
        stageAreas[i] = { scale * x, 0.0f, scale * t[i], h };
        x += t[i];
    }

    // EARLY is a percentage of the render value. Render 2000 with early 25 gives 500, which stays
    // 500 with repeat on and a total of 600; a value of 1300 would wrap to 100.
    float early = engine->getValue (P::talvRender, 0) * (engine->getValue (P::env2Early, 0) * 0.01f);
    // The total test stops the wrap loop from running forever when every time is zero. Without
    // repeat, early may fall past the right edge.
    if (settingsCopy.repeat && total > 0.0f)
        while (early > total)
            early -= total;
    earlyX = early * scale;

    repaint();
}

double TalvEnvDisplay::getNormalisedValue (int id, int sub) const
{
    // Maps the raw value onto 0..1 using the slot's own minimum, maximum and curve. It
    // dereferences engine, so callers must have one.
    const auto* slot = engine->getParameterSlot (id);
    if (slot == nullptr)
        return 0.0;
    return normaliseValue (slot->minimum, slot->maximum, slot->curve, engine->getValue (id, sub));
}

void TalvEnvDisplay::paint (juce::Graphics& g)
{
    // Before attach or without an engine, the area is filled plain grey.
    if (! attached || engine == nullptr)
    {
        g.fillAll (juce::Colour (0xffa6a6a6));
        return;
    }

    const int w = (int) curve.size();
    const float h = (float) getHeight();
    if (w == 0)
        return;

    g.setColour (curveFill.withAlpha (0.2f));
    // The highlight is at least one pixel wide and starts no further right than the last column,
    // so even a zero-time stage is marked.
    g.fillRect (juce::Rectangle<float> (std::min (stageStartX, (float) (w - 1)), 0.0f,
                                        std::max (stageEndX - stageStartX, 1.0f), h));

    const bool centred = engine->getValue (P::env2Center, 0) != 0.0f;
    if (centred)
    {
        const float dashes[] = { 4.0f, 5.0f };
        g.setColour (juce::Colours::white);
        g.drawDashedLine (juce::Line<float> (0.0f, h * 0.5f, (float) w, h * 0.5f), dashes, 2, 0.75f);
    }

    // Centred values run from -0.5 to 0.5, so adding 0.5 spreads them over the full height. y
    // grows downwards, hence h minus the value.
    auto yOf = [&] (int i) { return centred ? h - (curve[(size_t) i] + 0.5f) * h : h - curve[(size_t) i] * h; };

    juce::Path full;
    full.startNewSubPath (0.0f, yOf (0));
    for (int i = 0; i < w; ++i)
        full.lineTo ((float) i, yOf (i));

    juce::Path stage;
    // first is clamped to the columns, while last is only capped at w - 1; when stageEndX is 0,
    // the loop adds no segment.
    const int first = std::clamp ((int) stageStartX, 0, w - 1);
    const int last = std::min ((int) stageEndX, w - 1);
    stage.startNewSubPath ((float) first, yOf (first));
    for (int i = first + 1; i <= last; ++i)
        stage.lineTo ((float) i, yOf (i));

    const juce::PathStrokeType stroke (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    // Both paths are closed down to the bottom edge, so fillPath fills the area under the curve.
    full.lineTo ((float) w, h);
    full.lineTo (0.0f, h);
    full.closeSubPath();
    g.setColour (curveFill);
    g.fillPath (full);
    g.setColour (juce::Colour (0xff63777d));
    g.strokePath (full, stroke);

    stage.lineTo (stageEndX, h);
    stage.lineTo (stageStartX, h);
    stage.closeSubPath();
    g.setColour (curveFill.brighter (0.4f).withAlpha (0.5f));
    g.fillPath (stage);
    g.setColour (juce::Colours::white);
    g.strokePath (stage, stroke);

    // The EARLY marker, a line topped by a small downward triangle, is drawn only while the clouds
    // are on.
    if (engine->getValue (P::talvActive, 0) > 0.5f)
    {
        g.setColour (juce::Colours::white);
        g.drawLine (earlyX, 0.0f, earlyX, h);
        juce::Path marker;
        marker.addTriangle (earlyX - 4.0f, 0.0f, earlyX + 4.0f, 0.0f, earlyX, 4.0f);
        g.fillPath (marker);
    }
}

void TalvEnvDisplay::updatePanel()
{
    // Only a TalvoraEnvelope parent is updated; any other parent is left alone.
    if (auto* panel = dynamic_cast<TalvoraEnvelope*> (getParentComponent()))
        panel->update();
}

void TalvEnvDisplay::mouseDown (const juce::MouseEvent& e)
{
    if (engine == nullptr)
        return;

    dragStart = lastDragPosition = e.getPosition();
    const float x = (float) e.x, y = (float) e.y;
    // The areas are half-open, so a click on a shared edge picks the later stage.
    for (int i = 0; i < Env2Settings::numStages; ++i)
    {
        const auto& area = stageAreas[i];
        if (area.getX() <= x && x < area.getRight() && area.getY() <= y && y < area.getBottom())
        {
            // Clicking the stage that is already current writes nothing and skips the refresh.
            if (i != (int) engine->getValue (P::env2Stage, 0))
            {
                // The current stage is editor state: no host notification, no change message.
                engine->setValue (P::env2Stage, (float) i, 0);
                refresh();
                updatePanel();
            }
            break;
        }
    }

    // The start values are taken after any stage change, so the drag edits the stage just picked.
    startLevel = getNormalisedValue (P::env2Level, currentStage());
    startTime = getNormalisedValue (P::env2Time, currentStage());
}

void TalvEnvDisplay::writeNormalised (int id, double n)
{
    const auto* slot = engine->getParameterSlot (id);
    if (slot == nullptr)
        return;
    // Clamping pins drags past either end at the slot's minimum or maximum.
    n = std::clamp (n, 0.0, 1.0);
    engine->setValueNotifyingHost (id, (float) denormaliseValue (slot->minimum, slot->maximum, slot->curve, n),
                                   currentStage());
    // Every drag write requests a render with true; mouseUp sends false once the drag ends.
    engine->getPool().requestRender (true);
}

void TalvEnvDisplay::mouseDrag (const juce::MouseEvent& e)
{
    // Repeated events at the same position are skipped, so they cause no extra writes or renders.
    if (engine == nullptr || e.getPosition() == lastDragPosition)
        return;

    // Up raises the level, right lengthens the time, both on the slot's own scale.
    const double dLevel = (e.y - dragStart.y) * 0.004;
    if (dLevel != 0.0)
        writeNormalised (P::env2Level, startLevel - dLevel);
    const double dTime = (e.x - dragStart.x) * 0.001;
    if (dTime != 0.0)
        writeNormalised (P::env2Time, startTime + dTime);

    lastDragPosition = e.getPosition();
    refresh();
    updatePanel();
}

void TalvEnvDisplay::mouseUp (const juce::MouseEvent&)
{
    if (engine != nullptr)
        engine->getPool().requestRender (false);
}
}
