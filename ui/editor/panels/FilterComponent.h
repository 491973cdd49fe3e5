#pragma once

#include "ui/editor/panels/SectionPanel.h"

namespace talvora
{
/** The two ladder filters on one set of controls: the MAIN and PRE tabs pick
    the page (the engine's filter page, so it outlives the editor), and the
    cutoff and resonance knobs, the type box and the ACTIVE switch edit the
    filter of that page. Each tab's light shows whether its filter is on,
    whatever the page. Type and switch edits on the pre page re-render the
    delay clouds, which that filter feeds. */
class FilterComponent : public SectionPanel,
                        public MComboBox::Listener,
                        public juce::Button::Listener
{
public:
    FilterComponent();
    void resized() override;
    void update() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (MComboBox*) override;

    /** Flips the filter of the page shown, by its engine value. */
    void toggleActive();

    std::unique_ptr<RotaryKnob> cutoffKnob, resonanceKnob;
    std::unique_ptr<juce::Label> cutoffCaption, resonanceCaption;
    std::unique_ptr<MComboBox> typeBox;
    std::unique_ptr<juce::Label> typeCaption;
    std::unique_ptr<juce::TextButton> activeButton;
    std::unique_ptr<juce::Label> activeCaption;
    std::unique_ptr<juce::ImageButton> mainTab, preTab;
    std::unique_ptr<juce::Label> mainCaption, preCaption;
    std::unique_ptr<juce::ImageButton> preLight, mainLight;
    /** Lies over the "ACTIVE" caption, so a click on the text acts as one on the switch. */
    std::unique_ptr<juce::ImageButton> activeHitArea;

private:
    bool showsPrePage() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterComponent)
};
}
