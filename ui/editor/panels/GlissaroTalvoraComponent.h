#pragma once

#include "ui/editor/panels/SectionPanel.h"

namespace talvora
{
class EditorComponent;

/** The delay-cloud synthesis: its on switch, the render, density, spread,
    size, gain, feedback-time and window-width knobs, the freeze and windowed
    switches, the model box and the EDIT switch of the model editor. Every
    edit but the on switch and EDIT switches the synthesis on first; the
    switches re-render every cloud; the edits that change the delay times
    (density, render time, size, model) refresh the model editor when it is
    shown. The model box is refilled from the engine's model table on every
    update, so models added or removed elsewhere show after the next change
    message. */
class GlissaroTalvoraComponent : public SectionPanel,
                                 public MComboBox::Listener,
                                 public juce::Button::Listener
{
public:
    GlissaroTalvoraComponent();
    void resized() override;
    void update() override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (MComboBox*) override;

    std::unique_ptr<juce::TextButton> onButton;
    std::unique_ptr<juce::Label> renderCaption, densityCaption, spreadCaption, sizeCaption, gainCaption;
    std::unique_ptr<RotaryKnob> renderKnob, densityKnob, spreadKnob, sizeKnob, gainKnob;
    std::unique_ptr<juce::Label> typeCaption;
    std::unique_ptr<MComboBox> modelBox;
    std::unique_ptr<juce::ToggleButton> editButton;
    std::unique_ptr<juce::Label> freezeCaption;
    std::unique_ptr<juce::TextButton> freezeButton;
    std::unique_ptr<juce::Label> timeCaption;
    std::unique_ptr<RotaryKnob> timeKnob;
    std::unique_ptr<juce::Label> windowedCaption;
    std::unique_ptr<juce::TextButton> windowedButton;
    std::unique_ptr<juce::Label> widthCaption;
    std::unique_ptr<RotaryKnob> widthKnob;

private:
    /** Switches the synthesis on when it is off and shows it on the on switch. */
    void ensureActive();
    /** Runs the model editor's update when the section area shows it. */
    void refreshModelEditor();
    /** Shows or hides the model editor of the section area. */
    void showModelEditor (EditorComponent&, bool show);
    EditorComponent* sectionArea() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlissaroTalvoraComponent)
};
}
