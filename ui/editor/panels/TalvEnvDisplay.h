#pragma once

#include "engine/dsp/EnvelopeSettings.h"
#include "ui/editor/EngineBase.h"

#include <vector>

namespace talvora
{
/** The Env-2 curve display: the whole five-stage envelope with the current
    stage highlighted, the centre line while the envelope is centred and the
    EARLY marker while the delay clouds are on. A click picks the stage under
    the mouse; a drag edits the current stage's level (vertical) and time
    (horizontal) on their normalised scales. */
class TalvEnvDisplay : public EngineBase,
                       public juce::Component
{
public:
    TalvEnvDisplay();

    /** Base attach, then one value per pixel column (the width at this
        moment), then refresh. */
    void attach() override;

    /** Renders the envelope's preview, copies its settings and works out the
        stage areas and the EARLY position; repaints. */
    void refresh();
    /** The engine value of (id, sub) on its slot's 0..1 scale; 0 without a slot. */
    double getNormalisedValue (int id, int sub) const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** One value per pixel column: 0..1, or -0.5..0.5 while centred. */
    std::vector<float> curve;
    Env2Settings settingsCopy;
    juce::Rectangle<float> stageAreas[Env2Settings::numStages];
    float stageStartX = 0.0f, stageEndX = 0.0f, earlyX = 0.0f;
    juce::Point<int> dragStart, lastDragPosition;
    double startLevel = 0.0, startTime = 0.0;

private:
    int currentStage() const;
    /** Moves the current stage's value (id) to the normalised position n, clamped to 0..1. */
    void writeNormalised (int id, double n);
    void updatePanel();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalvEnvDisplay)
};
}
