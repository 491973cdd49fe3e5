#pragma once

#include "ui/editor/panels/EnvelopeDisplay.h"
#include "ui/editor/panels/SectionPanel.h"

namespace talvora
{
/** The ENV-1 panel: the amplitude envelope's attack, decay, sustain and
    release, its attack curve and the velocity sensitivity and amount, under a
    display of both Env-1 records. Shape knobs redraw the display. */
class VCAComponent : public SectionPanel
{
public:
    VCAComponent();
    void resized() override;
    void update() override;
    void sliderValueChanged (juce::Slider*) override;

    std::unique_ptr<RotaryKnob> attackKnob, decayKnob, sustainKnob, releaseKnob;
    std::unique_ptr<EnvelopeDisplay> display;
    std::unique_ptr<RotaryKnob> curveKnob, sensitivityKnob;
    std::unique_ptr<juce::Label> curveCaption, attackCaption, decayCaption, sustainCaption, releaseCaption,
        sensitivityCaption;
    std::unique_ptr<RotaryKnob> velocityKnob;
    std::unique_ptr<juce::Label> velocityCaption;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VCAComponent)
};
}
