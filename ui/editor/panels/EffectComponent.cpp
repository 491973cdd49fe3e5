/*
 * Builds the drive panel: a caption, a drive knob and an on switch at fixed pixel positions in a
 * 70 by 80 area. The switch writes the drive's active value directly. A knob move while that value
 * is below 0.5 writes 1 and then runs update, so the switch shows on.
 */
#include "ui/editor/panels/EffectComponent.h"

namespace talvora
{
namespace
{
constexpr int driveActiveId = 104, driveId = 105;
}

EffectComponent::EffectComponent()
{
    driveCaption = makeCaption ("DRIVE");
    driveKnob = makeKnob ("GrayPan", 80, driveId, -1,
                          "Drive adds symmetric or asymmetric clipping sound output. Positive values add "
                          "symmetric clipping and negative values add asymmetric clipping.");
    onButton = makeToggle ("Activate the effect.", *this);
    setSize (70, 80);
}

void EffectComponent::resized()
{
    driveCaption->setBounds (26, 0, 42, 20);
    driveKnob->setBounds (26, 18, 42, 52);
    onButton->setBounds (0, 24, 25, 25);
}

void EffectComponent::sliderValueChanged (juce::Slider*)
{
    // Any knob move comes through here. The 0.5 threshold matches the one update uses, so a value
    // the switch shows as off is exactly a value that triggers activation.
    if (read (driveActiveId) < 0.5f)
    {
        write (driveActiveId, 1.0f);
        update();
    }
}

void EffectComponent::buttonClicked (juce::Button* button)
{
    if (button == onButton.get())
        write (driveActiveId, switchValue (*onButton));
}

void EffectComponent::update()
{
    onButton->setToggleState (read (driveActiveId) >= 0.5f, juce::dontSendNotification);
}
}
