#pragma once

#include "ui/editor/panels/SectionPanel.h"

namespace talvora
{
/** The drive effect: its amount knob and on switch. Turning the knob while
    the effect is off switches it on. */
class EffectComponent : public SectionPanel,
                        public juce::Button::Listener
{
public:
    EffectComponent();
    void resized() override;
    void update() override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    std::unique_ptr<juce::Label> driveCaption;
    std::unique_ptr<RotaryKnob> driveKnob;
    std::unique_ptr<juce::TextButton> onButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectComponent)
};
}
