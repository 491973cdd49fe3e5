/*
 * Builds the LFO panel and keeps its wave box, sync switch and ratio labels in step with the
 * engine values of the LFO chosen by lfoIndex, through readLfo and writeLfo. Wave, sync and ratio
 * edits write the value and request a render. Sync and ratio edits then rerun update, which shows
 * the ratio labels or the rate knob according to the sync flag and reloads the label texts from
 * the engine.
 */
#include "ui/editor/panels/LFO1Component.h"

#include "engine/MEngine.h"
#include "engine/parameters/ParameterId.h"
#include "engine/parameters/WaveNames.h"
#include "ui/widgets/TypedNumber.h"

#include <algorithm>

namespace talvora
{
namespace
{
namespace P = ParameterId;
}

LFO1Component::LFO1Component()
{
    setName ("LFO1");
    earlyCaption = makeCaption ("EARLY");
    earlyKnob = makeKnob ("Green", 50, P::lfoEarly, 0,
                          "Move the LFO modulation towards the pre-render process of the talvora. "
                          "The value is set as percentage of the total render time.");
    lateCaption = makeCaption ("LATE");
    lateKnob = makeKnob ("Green", 50, P::lfoLate, 0, "Set the delay time before the LFO becomes active.");
    rateCaption = makeCaption ("RATE");
    rateKnob = makeKnob ("Green", 50, P::lfoRate, 0, "Set the speed of the LFO in Herz.");
    numeratorLabel = makeRatioLabel (P::lfoNumerator, juce::Colour (0xab6b6b6b), "Enter the nominator of the LFO ratio.");
    denominatorLabel = makeRatioLabel (P::lfoDenominator, juce::Colour (0xffadadad),
                                       "Enter the denominator of the LFO ratio.");

    waveCaption = makeCaption ("WAVE");
    waveBox = makeComboBox ("Switch the LFO's waveform.", *this);
    waveBox->setEditableText (false);
    waveBox->getCaption().setJustificationType (juce::Justification::centred);
    waveBox->setTextWhenNothingSelected ({});
    int wave = 0;
    // Item ids run from 1 in table order, so id - 1 is the wave's index; comboBoxChanged and
    // update rely on this.
    for (const auto* name : WaveNames::lfoWaves)
        waveBox->addItem (name, ++wave);

    syncButton = makeToggle ("Synchronize the LFO rate with host tempo.", *this);
    syncCaption = makeCaption ("SYNC");
    phaseCaption = makeCaption ("PHASE");
    phaseKnob = makeKnob ("Green", 50, P::lfoPhase, 0, "Change the phase of the LFO in degrees.");
    setSize (295, 80);
}

std::unique_ptr<MLabel> LFO1Component::makeRatioLabel (int id, juce::Colour outline, const juce::String& tooltip)
{
    auto label = std::make_unique<MLabel> ("new label", "1");
    label->parameterId = id;
    // subIndex is copied from lfoIndex when the label is built.
    label->subIndex = lfoIndex;
    label->setTooltip (tooltip);
    label->setFont (juce::Font (12.0f, juce::Font::plain));
    label->setJustificationType (juce::Justification::centred);
    // Edits start on a single or double click, and losing focus commits the typed text instead of
    // discarding it.
    label->setEditable (true, true, false);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::white);
    label->setColour (juce::Label::outlineColourId, outline);
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    label->setColour (juce::TextEditor::highlightColourId, juce::Colour (0x40575757));
    label->addListener (this);
    addAndMakeVisible (*label);
    return label;
}

void LFO1Component::resized()
{
    earlyCaption->setBounds (6, 0, 42, 20);
    earlyKnob->setBounds (6, 18, 42, 52);
    lateCaption->setBounds (58, 0, 42, 20);
    lateKnob->setBounds (58, 18, 42, 52);
    rateCaption->setBounds (110, 0, 42, 20);
    rateKnob->setBounds (110, 18, 42, 52);
    // The ratio labels lie over the upper part of the rate knob's area. They are visible only
    // while synced, when that knob gives way.
    numeratorLabel->setBounds (110, 19, 42, 15);
    denominatorLabel->setBounds (110, 36, 42, 15);
    waveCaption->setBounds (165, 0, 70, 20);
    waveBox->setBounds (165, 28, 70, 20);
    syncButton->setBounds (165, 50, 25, 25);
    syncCaption->setBounds (187, 50, 42, 25);
    phaseCaption->setBounds (247, 0, 42, 20);
    phaseKnob->setBounds (247, 18, 42, 52);
}

float LFO1Component::readLfo (int id) const
{
    // Without an engine, reads give 0, so update shows the first wave and sync off.
    return engine != nullptr ? engine->getValue (id, lfoIndex) : 0.0f;
}

void LFO1Component::writeLfo (int id, float value)
{
    if (engine != nullptr)
        engine->setValueNotifyingHost (id, value, lfoIndex);
}

void LFO1Component::labelTextChanged (juce::Label* label)
{
    if (label != numeratorLabel.get() && label != denominatorLabel.get())
        return;
    auto& box = label == numeratorLabel.get() ? *numeratorLabel : *denominatorLabel;
    const int id = label == numeratorLabel.get() ? P::lfoNumerator : P::lfoDenominator;

    // Text that is no number ("abc", an empty box) keeps the ratio the panel
    // had, as Escape does, and the label shows it again.
    const auto number = readTypedNumber (label->getText());
    if (! number.has_value())
    {
        box.refreshText();
        return;
    }

    // A number past the ratio's top (32) is kept to it: the engine would take
    // any whole number, and a huge ratio drives the LFO far past every rate
    // the panel can show.
    double typed = *number;
    if (engine != nullptr)
        if (const auto* slot = engine->getParameterSlot (id))
            typed = std::min (typed, (double) slot->maximum);
    writeLfo (id, (float) typed);
    write (P::renderRequest, 0.0f);
    update();
}

void LFO1Component::buttonClicked (juce::Button* button)
{
    if (button != syncButton.get())
        return;
    // Sync goes through the per-LFO write, while the render request uses the panel's plain write.
    writeLfo (P::lfoSync, switchValue (*syncButton));
    write (P::renderRequest, 0.0f);
    // Reruns update so the ratio labels and the rate knob swap at once.
    update();
}

void LFO1Component::comboBoxChanged (MComboBox* box)
{
    if (box != waveBox.get())
        return;
    // A wave change does not rerun update, because the box already shows the chosen item and
    // nothing else in the panel depends on the wave.
    writeLfo (P::lfoWave, (float) (waveBox->getSelectedId() - 1));
    write (P::renderRequest, 0.0f);
}

void LFO1Component::update()
{
    waveBox->setSelectedId ((int) readLfo (P::lfoWave) + 1, juce::dontSendNotification);

    // Sync counts as on from 0.5 up.
    const bool sync = readLfo (P::lfoSync) >= 0.5f;
    syncButton->setToggleState (sync, juce::dontSendNotification);
    numeratorLabel->setVisible (sync);
    denominatorLabel->setVisible (sync);
    // The engine keeps a ratio as a whole number of at least 1: after an edit
    // the labels show what it kept, not what was typed.
    numeratorLabel->refreshText();
    denominatorLabel->refreshText();

    rateKnob->setEnabled (! sync);
    // hidden is set before the reload and repaint, so the redraw reflects the new flag.
    rateKnob->hidden = sync;
    rateKnob->updateFromEngine (false);
    rateKnob->repaint();

    // EARLY reaches into the delay clouds' pre-render, so it is enabled only while the synthesis
    // is on. This read uses the panel's plain read, not the per-LFO one.
    earlyKnob->setEnabled (read (P::talvActive) > 0.5f);
}
}
