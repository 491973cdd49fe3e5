/*
 * Adapts one engine slot to the framework's parameter interface: each call forwards to the engine
 * with this object's slot index, so host reads, writes, names and value texts always match the
 * engine's current table.
 */
#include "engine/HostParameter.h"
#include "engine/MEngine.h"

namespace talvora
{
HostParameter::HostParameter (MEngine& e, int index) : engine (e), slotIndex (index) {}

float HostParameter::getValue() const { return engine.getParameter (slotIndex); }
void HostParameter::setValue (float v) { engine.setParameter (slotIndex, v); }
float HostParameter::getDefaultValue() const { return engine.getParameterDefaultValue (slotIndex); }

juce::String HostParameter::getName (int maximumStringLength) const
{
    // jmax keeps a negative maximum length from reaching substring, so it yields an empty name
    // instead.
    return engine.getParameterName (slotIndex).substring (0, juce::jmax (0, maximumStringLength));
}

juce::String HostParameter::getLabel() const { return engine.getParameterLabel (slotIndex); }

juce::String HostParameter::getText (float normalisedValue, int maximumStringLength) const
{
    // The value asked about, not the current one (automation lanes, hover
    // readouts); hosts add getLabel() themselves.
    return engine.getParameterValueText (slotIndex, normalisedValue).substring (0, juce::jmax (0, maximumStringLength));
}

float HostParameter::getValueForText (const juce::String& text) const
{
    return engine.getParameterValueForText (slotIndex, text);
}

int HostParameter::getNumSteps() const { return engine.getParameterNumSteps (slotIndex); }
// Only a slot reporting exactly two steps, a switch, counts as discrete; other stepped slots are
// reported by their step count alone.
bool HostParameter::isDiscrete() const { return getNumSteps() == 2; }
bool HostParameter::isAutomatable() const { return engine.isParameterAutomatable (slotIndex); }
}
