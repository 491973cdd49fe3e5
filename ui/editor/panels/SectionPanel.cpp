/*
 * Shared construction helpers and engine access for section panels. Each make function builds a
 * widget, applies the common look, registers a listener, adds the widget as a visible child and
 * hands ownership to the caller's unique_ptr. read and write work at sub-index 0, and fall back to
 * 0 or to doing nothing when no engine is set.
 */
#include "ui/editor/panels/SectionPanel.h"

#include "engine/MEngine.h"

namespace talvora
{
void SectionPanel::attach()
{
    // The base attach runs first, so update reads values with the engine already connected.
    EngineBase::attach();
    update();
}

std::unique_ptr<RotaryKnob> SectionPanel::makeKnob (const juce::String& style, int boxWidth, int id, int subIndex,
                                                    const juce::String& tooltip)
{
    auto knob = std::make_unique<RotaryKnob> (style);
    knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, boxWidth, 14);
    knob->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0x7f5a6666));
    knob->setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0x66513a3a));
    knob->setTooltip (tooltip);
    // The panel listens from creation; a subclass that does not override sliderValueChanged gets
    // the empty base handler.
    knob->addListener (this);
    knob->parameterId = id;
    knob->subIndex = subIndex;
    addAndMakeVisible (*knob);
    return knob;
}

void setUpCaption (juce::Label& label, float size, juce::Justification justification)
{
    label.setFont (juce::Font ("Quicksand", size, juce::Font::bold));
    label.setJustificationType (justification);
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}

std::unique_ptr<juce::Label> SectionPanel::makeCaption (const juce::String& text, float size,
                                                        juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> ("label1", text);
    setUpCaption (*label, size, justification);
    addAndMakeVisible (*label);
    return label;
}

std::unique_ptr<juce::TextButton> SectionPanel::makeToggle (const juce::String& tooltip, juce::Button::Listener& listener)
{
    auto button = std::make_unique<juce::TextButton> ("new button");
    // With empty text the button is a plain square, drawn in the same colour whether on or off.
    button->setButtonText ({});
    button->setTooltip (tooltip);
    button->setClickingTogglesState (true);
    button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff929292));
    button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff929292));
    button->addListener (&listener);
    addAndMakeVisible (*button);
    return button;
}

std::unique_ptr<MComboBox> SectionPanel::makeComboBox (const juce::String& tooltip, MComboBox::Listener& listener)
{
    auto box = std::make_unique<MComboBox> ("new component");
    box->setTooltip (tooltip);
    box->addListener (&listener);
    addAndMakeVisible (*box);
    return box;
}

float SectionPanel::read (int id) const
{
    // Without an engine every value reads as 0, so every switch reads as off.
    return engine != nullptr ? engine->getValue (id, 0) : 0.0f;
}

void SectionPanel::write (int id, float value)
{
    // Without an engine the write is dropped.
    if (engine != nullptr)
        engine->setValueNotifyingHost (id, value, 0);
}
}
