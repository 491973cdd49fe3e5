#pragma once

#include "ui/editor/EngineBase.h"

#include <memory>

namespace talvora
{
class KeyboardControl;
class MLabel;
class PitchBendSlider;

/** The keyboard bar at the bottom of the editor: the pitch wheel with three
    buttons that jump it to its top, centre and bottom on the left, the
    on-screen keyboard in the middle, and on the right the number of sounding
    voices over the editable maximum number of voices and the sustain pedal.
    A 40 ms timer keeps all of it in step with the engine. The on-screen
    keyboard is created at the first attach, on the engine's keyboard state. */
class KeyboardComponent : public juce::Component,
                          public EngineBase,
                          private juce::Timer,
                          private juce::Button::Listener,
                          private juce::Label::Listener
{
public:
    static constexpr int timerIntervalMs = 40;
    static constexpr int pitchTop = 16383, pitchCentre = 8192, pitchBottom = 0;

    KeyboardComponent();
    ~KeyboardComponent() override;

    // EngineBase
    void attach() override;
    void update() override;

    void paint (juce::Graphics&) override;

    // The children, for the editor's tests and tools.
    KeyboardControl* getKeyboardControl() const noexcept { return keyboardControl.get(); }
    juce::Component& getKeyboardArea() const noexcept { return *keyboardArea; }
    PitchBendSlider& getPitchBendSlider() const noexcept { return *pitchBendSlider; }
    juce::Button& getPitchUpButton() const noexcept { return *pitchUpButton; }
    juce::Button& getPitchCentreButton() const noexcept { return *pitchCentreButton; }
    juce::Button& getPitchDownButton() const noexcept { return *pitchDownButton; }
    juce::Button& getSustainButton() const noexcept { return *sustainButton; }
    juce::Label& getSoundingVoicesLabel() const noexcept { return *soundingVoicesLabel; }
    MLabel& getMaxVoicesLabel() const noexcept { return *maxVoicesLabel; }

private:
    void timerCallback() override { update(); }
    void buttonClicked (juce::Button*) override;
    void labelTextChanged (juce::Label*) override;
    void setPitchWheel (int value, juce::Button& clicked);

    std::unique_ptr<juce::Component> keyboardArea;
    std::unique_ptr<juce::Label> sustainLabel;
    std::unique_ptr<PitchBendSlider> pitchBendSlider;
    std::unique_ptr<juce::TextButton> sustainButton, pitchUpButton, pitchCentreButton, pitchDownButton;
    std::unique_ptr<juce::ImageButton> separatorButton;
    std::unique_ptr<juce::Label> soundingVoicesLabel;
    std::unique_ptr<MLabel> maxVoicesLabel;
    std::unique_ptr<juce::Label> slashLabel, voicesLabel;

    std::unique_ptr<KeyboardControl> keyboardControl;
    juce::Image leftImage, rightImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardComponent)
};
}
