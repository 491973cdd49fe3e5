#pragma once

#include "ui/editor/panels/SectionPanel.h"

namespace talvora
{
/** The panel of one oscillator (index 0 or 1): its waveform or noise source,
    coarse tuning in semitones, fine tuning in cents and the shape of the
    wave. The tuning knobs serve only the four pitched waves; the shape knob
    every source but white and pink noise, the impulse and off. A wave
    choice re-renders the delay clouds. */
class VCOComponent : public SectionPanel,
                     public MComboBox::Listener
{
public:
    explicit VCOComponent (int oscillatorIndex);
    void resized() override;
    void update() override;
    void comboBoxChanged (MComboBox*) override;

    /** 0 for VCO-1, 1 for VCO-2. */
    const int vcoIndex;

    std::unique_ptr<RotaryKnob> semitonesKnob, centsKnob, shapeKnob;
    std::unique_ptr<juce::Label> waveCaption, shapeCaption, semitonesCaption, centsCaption;
    std::unique_ptr<MComboBox> waveBox;

private:
    /** The engine id of this oscillator's wave; coarse, fine and shape follow it. */
    int waveId() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VCOComponent)
};
}
