/*
 * Builds one oscillator's panel: a wave box and three knobs whose engine ids are the wave id plus
 * fixed offsets. The same code serves VCO-1 and VCO-2; only waveId chooses the base id. A wave
 * picked in the box is written to the engine, followed by a render request. update reads the wave
 * back, selects it, and enables or disables the tuning and shape knobs to suit it.
 */
#include "ui/editor/panels/VCOComponent.h"

#include "engine/parameters/ParameterId.h"
#include "engine/parameters/WaveNames.h"

namespace talvora
{
namespace
{
namespace P = ParameterId;

// The oscillator's ids lie in this order after its wave id.
constexpr int coarseOffset = 1, fineOffset = 2, shapeOffset = 3;
}

VCOComponent::VCOComponent (int oscillatorIndex) : vcoIndex (oscillatorIndex)
{
    const int wave = waveId();
    semitonesKnob = makeKnob ("RedPan", 50, wave + coarseOffset, -1, "Change the pitch of the VCO in semitones.");
    centsKnob = makeKnob ("RedPan", 50, wave + fineOffset, -1,
                          "Change the fine tune pitch of the VCO in cents (100 cents equal 1 semitone).");
    shapeKnob = makeKnob ("Red", 50, wave + shapeOffset, -1, "Change the shape of the currently selected waveform.");
    waveCaption = makeCaption ("WAVE");
    shapeCaption = makeCaption ("SHAPE");
    semitonesCaption = makeCaption ("SEMI");
    centsCaption = makeCaption ("CENTS");

    waveBox = makeComboBox ("Change the output waveform of the VCO.", *this);
    waveBox->setEditableText (false);
    waveBox->getCaption().setJustificationType (juce::Justification::centred);
    waveBox->setTextWhenNothingSelected ({});
    for (const auto& item : WaveNames::oscillatorWaves)
    {
        if (item.separatorBefore)
            waveBox->addSeparator();
        // Box ids are the wave value plus one, because id 0 means nothing is selected: wave 0
        // becomes item 1 and wave 3 item 4.
        waveBox->addItem (item.text, item.wave + 1);
    }
    setSize (240, 80);
}

int VCOComponent::waveId() const noexcept
{
    return vcoIndex == 0 ? P::vco1Wave : P::vco2Wave;
}

void VCOComponent::resized()
{
    semitonesKnob->setBounds (137, 18, 42, 52);
    centsKnob->setBounds (189, 18, 42, 52);
    shapeKnob->setBounds (85, 18, 42, 52);
    waveCaption->setBounds (6, 0, 70, 20);
    shapeCaption->setBounds (81, 0, 50, 20);
    semitonesCaption->setBounds (133, 0, 50, 20);
    centsCaption->setBounds (185, 0, 50, 20);
    waveBox->setBounds (6, 28, 70, 20);
}

void VCOComponent::comboBoxChanged (MComboBox* box)
{
    if (box != waveBox.get())
        return;
    // The selected id minus one turns the box item back into the engine's wave value. The render
    // request is written only after the new wave.
    write (waveId(), (float) (waveBox->getSelectedId() - 1));
    write (P::renderRequest, 0.0f);
}

void VCOComponent::update()
{
    const int wave = (int) read (waveId());
    waveBox->setSelectedId (wave + 1, juce::dontSendNotification);
    // A wave the box does not offer shows as "Sine"; the engine keeps its value.
    if (waveBox->getSelectedId() == 0)
        waveBox->setSelectedId (1, juce::dontSendNotification);

    // For example wave 2 enables all three knobs, wave 7 only the shape knob, and wave 4 none of
    // them.
    const bool pitched = wave < 4;
    const bool shaped = ! (wave == 4 || wave == 5 || wave == 11 || wave == 12);
    semitonesKnob->setEnabled (pitched);
    centsKnob->setEnabled (pitched);
    shapeKnob->setEnabled (shaped);
}
}
