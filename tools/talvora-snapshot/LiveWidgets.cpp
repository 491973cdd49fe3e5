/*
 * Builds a 220 by 130 block of widgets tied to the processor this object owns: five knobs placed
 * by addKnob(), an editable label, a pitch wheel and a stereo meter, each given its parameter ID
 * or component ID. Once all of them exist, the constructor points owner and engine at itself and
 * at the processor's engine and calls attach(); the destructor calls detach().
 */
#include "LiveWidgets.h"

#include "engine/parameters/ParameterId.h"

namespace talvora::snapshot
{
LiveWidgets::LiveWidgets()
{
    setSize (220, 130);
    addKnob (volume, ParameterId::mainVolume, 8, 8);
    addKnob (cutoff, ParameterId::vcfCutoff, 68, 8);
    addKnob (coarse, ParameterId::vco1Coarse, 128, 8);
    addKnob (pan, ParameterId::vcfModEnv1, 8, 70);
    addKnob (size, ParameterId::talvSize, 68, 70);

    voices.parameterId = ParameterId::maxNumVoices;
    voices.setComponentID ("Max Num Voices");
    voices.setEditable (true);
    voices.setJustificationType (juce::Justification::centred);
    voices.setColour (juce::Label::backgroundColourId, juce::Colour (0x1a868484));
    voices.setColour (juce::Label::textColourId, juce::Colour (0xffc3c3c3));
    voices.setBounds (128, 70, 40, 18);
    addAndMakeVisible (voices);

    wheel.setComponentID ("Pitch Wheel");
    // 0 to 16383 is the 14-bit MIDI pitch-bend range.
    wheel.setRange (0.0, 16383.0);
    wheel.setSliderStyle (juce::Slider::LinearVertical);
    wheel.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    wheel.setBounds (196, 8, 14, 79);
    addAndMakeVisible (wheel);

    meter.setComponentID ("meter");
    meter.setBounds (128, 96, 85, 28);
    addAndMakeVisible (meter);
    for (int channel : { 0, 1 })
    {
        meter.getMeter (channel).maxDb = 0.4f;
        meter.getMeter (channel).getLevelComponent().createBackgroundImage();
    }
    // The engine plays nothing here: two fixed levels show the zones and peak lines.
    meter.setLevel (0, 0.7f);
    meter.setLevel (1, 0.05f);

    // attach() comes last, after owner and engine are set and every widget has its IDs.
    owner = this;
    engine = &processor.getEngine();
    attach();
}

LiveWidgets::~LiveWidgets()
{
    detach();
}

void LiveWidgets::addKnob (RotaryKnob& knob, int parameterId, int x, int y)
{
    knob.parameterId = parameterId;
    knob.subIndex = 0;
    // The processor member is declared before the knobs and is constructed by the time this runs,
    // so its engine can be asked for the slot's name.
    knob.setComponentID (processor.getEngine().getParameterSlot (parameterId)->name);
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 52, 14);
    knob.setBounds (x, y, 52, 54);
    addAndMakeVisible (knob);
}

void LiveWidgets::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff444444));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
}
}
