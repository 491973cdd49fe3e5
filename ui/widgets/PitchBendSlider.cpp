/*
 * Sends slider moves to the engine as pitch-wheel messages and springs the slider back to its
 * centre when a drag ends. attach centres the slider and registers the slider as its own listener,
 * and the destructor removes that registration.
 */
#include "ui/widgets/PitchBendSlider.h"

#include "engine/MEngine.h"

#include <cmath>

namespace talvora
{
juce::MidiMessage makePitchWheelMessage (int engineMidiChannel, int value)
{
    // Any channel below 1 is sent on channel 1, so an engine channel of 0 still produces a valid
    // message.
    return juce::MidiMessage::pitchWheel (juce::jmax (1, engineMidiChannel), value);
}

PitchBendSlider::~PitchBendSlider()
{
    removeListener (this);
}

void PitchBendSlider::attach()
{
    // The notification is asynchronous, so it arrives after the listener is registered below and
    // the engine receives the centre position.
    setValue (centre, juce::sendNotificationAsync);
    removeListener (this);
    addListener (this);
}

void PitchBendSlider::sliderValueChanged (juce::Slider*)
{
    if (engine == nullptr)
        return;
    // Halves round to even, as the wheel's integer positions are meant to.
    const int value = (int) std::nearbyint (getValue());
    engine->handleMidiMessage (makePitchWheelMessage (engine->midiChannel.load(), value));
}

void PitchBendSlider::sliderDragEnded (juce::Slider*)
{
    // Returning to the centre notifies asynchronously, so the engine receives a centre message
    // after every drag.
    setValue (centre, juce::sendNotificationAsync);
}
}
