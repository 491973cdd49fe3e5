#pragma once

#include "ui/editor/EngineBase.h"
#include "ui/widgets/MComboBox.h"

#include <memory>

namespace talvora
{
/** The General page of the settings window: the program-wide preferences
    (voices, keyboard range, pitch-bend depth, glide curve and four switches)
    and this engine's tuning, each applied at once. Every change but the
    tuning's saves the settings immediately; the tuning goes with the next
    save. A 40 ms timer shows how much memory the delay clouds hold. The page
    keeps no state of its own and paints nothing: the window shows through. */
class SettingsOther : public juce::Component,
           public EngineBase,
           public MComboBox::Listener,
           public juce::Timer,
           public juce::Button::Listener,
           public juce::Slider::Listener
{
public:
    SettingsOther();
    ~SettingsOther() override;

    /** Binds, shows the settings and starts the memory timer (once). */
    void attach() override;
    /** Shows the current settings without notifying anyone. */
    void update() override;

    void comboBoxChanged (MComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void timerCallback() override;

    /** Bytes of sample memory held by the delay clouds: the render pool's
        and both cloud slots of every allocated voice. */
    static size_t getCloudMemoryBytes (MEngine& measuredEngine);

    std::unique_ptr<juce::Label> memoryCaption, memoryLabel;
    std::unique_ptr<juce::Label> voicesCaption, keysCaption, tuningCaption, rootCaption;
    std::unique_ptr<juce::Label> pitchbendCaption, glideCaption;
    std::unique_ptr<MComboBox> voicesBox, keysBox, tuningBox, rootBox;
    std::unique_ptr<juce::Slider> pitchbendSlider, glideSlider;
    std::unique_ptr<juce::ToggleButton> fullAutomationButton, pitchbendResamplesButton;
    std::unique_ptr<juce::ToggleButton> animateKeysButton, showTooltipsButton;

private:
    std::unique_ptr<juce::Label> makeLabel (const juce::String& text, juce::Rectangle<int> bounds);
    std::unique_ptr<MComboBox> makeBox (const juce::StringArray& items, juce::Rectangle<int> bounds);
    std::unique_ptr<juce::Slider> makeSlider (double maximum, double step, juce::Rectangle<int> bounds);
    std::unique_ptr<juce::ToggleButton> makeToggle (const juce::String& text, juce::Rectangle<int> bounds);
    void changeNumberOfKeys (int selectedId);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsOther)
};
}
