#pragma once

#include "ui/editor/panels/SectionPanel.h"
#include "ui/widgets/MLabel.h"

namespace talvora
{
/** The voice LFO: rate, start delay (LATE), start phase, how far it reaches
    into the delay clouds' pre-render (EARLY), waveform and tempo sync. While
    synced, two number labels over the RATE knob give the rate as a ratio of
    the host tempo and the knob gives way (disabled, not drawn). Wave, sync
    and ratio edits re-render the delay clouds. */
class LFO1Component : public SectionPanel,
                      public MComboBox::Listener,
                      public juce::Label::Listener,
                      public juce::Button::Listener
{
public:
    LFO1Component();
    void resized() override;
    void update() override;
    void labelTextChanged (juce::Label*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (MComboBox*) override;

    std::unique_ptr<juce::Label> earlyCaption, lateCaption, rateCaption, waveCaption, syncCaption, phaseCaption;
    std::unique_ptr<RotaryKnob> earlyKnob, lateKnob, rateKnob, phaseKnob;
    std::unique_ptr<MLabel> numeratorLabel, denominatorLabel;
    std::unique_ptr<MComboBox> waveBox;
    std::unique_ptr<juce::TextButton> syncButton;

    /** The LFO this panel edits: the sub-index of its own engine reads and writes. */
    int lfoIndex = 0;

private:
    std::unique_ptr<MLabel> makeRatioLabel (int id, juce::Colour outline, const juce::String& tooltip);
    float readLfo (int id) const;
    void writeLfo (int id, float value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFO1Component)
};
}
