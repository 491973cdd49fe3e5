#pragma once

#include "ui/editor/panels/SectionPanel.h"
#include "ui/editor/panels/TalvEnvDisplay.h"

#include <array>

namespace talvora
{
/** The ENV-2 panel: the five-stage envelope. One stage is current (engine
    state): its TIME, LEVEL and CURVE are on the knobs and five stage buttons
    pick it; REPEAT and CENTER switch the envelope's cycle and range, and EARLY
    moves its start towards the delay clouds' pre-render. The display above
    shows the whole envelope and edits the current stage by mouse. */
class TalvoraEnvelope : public SectionPanel,
                        public juce::Button::Listener
{
public:
    TalvoraEnvelope();
    void resized() override;
    void update() override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    std::unique_ptr<RotaryKnob> curveKnob, timeKnob;
    std::unique_ptr<TalvEnvDisplay> display;
    std::unique_ptr<RotaryKnob> levelKnob;
    std::unique_ptr<juce::Label> earlyCaption;
    std::unique_ptr<RotaryKnob> earlyKnob;
    std::array<std::unique_ptr<juce::TextButton>, Env2Settings::numStages> stageButtons;
    std::unique_ptr<juce::TextButton> repeatButton;
    std::unique_ptr<juce::Label> stageCaption, timeCaption, levelCaption, curveCaption, repeatCaption;
    std::unique_ptr<juce::TextButton> centerButton;
    std::unique_ptr<juce::Label> centerCaption;

private:
    static constexpr int stageButtonX[Env2Settings::numStages] = { 55, 79, 104, 129, 154 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalvoraEnvelope)
};
}
