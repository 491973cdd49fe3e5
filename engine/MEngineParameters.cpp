#include "engine/MEngine.h"

#include <cmath>

namespace talvora
{
// Host-slot access. A free slot keeps the host's value and affects nothing.

float MEngine::getParameter (int slot)
{
    if (slot < 0 || slot >= numSlots)
        return 0.0f;
    return hostValues[(size_t) slot].load();
}

void MEngine::setParameter (int slot, float value)
{
    if (slot < 0 || slot >= numSlots || ! std::isfinite (value))
        return;
    if (std::abs (value - hostValues[(size_t) slot].load()) < 0.00001f)
        return;
    hostValues[(size_t) slot].store (value);
}

juce::String MEngine::getParameterName (int slot) const
{
    if (slot < 0 || slot >= numSlots || slots[(size_t) slot].isFree())
        return "reserverd";
    return slots[(size_t) slot].name;
}

juce::String MEngine::getParameterLabel (int slot) const
{
    if (slot < 0 || slot >= numSlots || slots[(size_t) slot].isFree())
        return "reserved";
    return slots[(size_t) slot].label;
}

juce::String MEngine::getParameterText (int)
{
    return juce::String (0.0f);
}

float MEngine::getParameterDefaultValue (int) const
{
    return 0.0f;
}

int MEngine::getParameterNumSteps (int slot) const
{
    if (slot >= 0 && slot < numSlots && ! slots[(size_t) slot].isFree() && slots[(size_t) slot].curve == 2)
        return 2;
    return 2147483647;
}

bool MEngine::isParameterAutomatable (int) const
{
    return false;
}
}
