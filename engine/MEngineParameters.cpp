// The host's side of the parameter table: names, units, defaults, step counts
// and the automation rule. Every query reads the slots directly.

#include "engine/MEngine.h"
#include "engine/GlobalSettings.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"
#include "engine/persistence/SettingsText.h"
#include "engine/parameters/UnitCurve.h"
#include "engine/dsp/FilterTypes.h"

#include <cmath>

namespace talvora
{
namespace
{
constexpr int continuousSteps = 2147483647;

/** The name of state `index` of a switch or of a selector whose states have
    names (filter modes, models); empty where the state is shown as a number. */
juce::String getStateName (const MEngine& engine, const ParameterSlot& s, int index)
{
    if (s.curve == UnitCurve::onOff)
        return index >= 1 ? "On" : "Off";
    if (s.curve != UnitCurve::selector)
        return {};
    if (s.parameterId == ParameterId::vcfType || s.parameterId == ParameterId::talvFilterType)
        return FilterTypes::isValid (index) ? juce::String (getFilterTypeName (index)) : juce::String();
    if (s.parameterId == ParameterId::talvType)
        return juce::isPositiveAndBelow (index, engine.getNumModels()) ? engine.getModelName (index) : juce::String();
    return {};
}

/** The state a switch or selector value stands for. */
int getStateIndex (const ParameterSlot& s, double value) noexcept
{
    if (s.curve == UnitCurve::onOff)
        return value >= 0.5 ? 1 : 0;
    return juce::roundToInt (value);
}
}

bool MEngine::isParameterAutomatable (int slot) const
{
    // Evaluated at every call, so switching "Full Automation" changes at once
    // which slots the host may move. JUCE 7's VST3 wrapper, however, asks once,
    // when the plug-in loads, and reports the flag to the host from then on:
    // VST3 hosts see a change of "Full Automation" after reloading the plug-in.
    if (slot < 0 || slot >= numSlots)
        return false;

    const auto& s = slots[(size_t) slot];
    if (s.isFree())
        return false;

    if (GlobalSettings::fullAutomation.load())
        return s.automatable || s.extended;

    // Without full automation a slot that re-renders the delay clouds stays
    // out of the host's reach: automating it would re-render all the time.
    return s.automatable && ! s.extended;
}

float MEngine::getParameter (int slot)
{
    // Hosts read back every slot they write: one float, kept up to date by
    // whoever publishes the sound. The audio thread reads back a value it
    // wrote as written until it is published (it plays it from its next
    // block on anyway): a VST3 wrapper that writes a slot from its
    // controller and again from the block's parameter changes then finds
    // the second write already there.
    if (! isParameterAutomatable (slot))
        return slot >= 0 && slot < numSlots ? hostValues[(size_t) slot].load() : 0.0f;
    if (isAudioThread())
    {
        const auto position = audioValuePositions[(size_t) slot];
        const auto published = audioValues.getPublished();
        const auto& entry = audioValues.at (position);
        if (position - published < audioValues.getEnd() - published && entry.slot == slot)
            return entry.value;
    }
    return publishedHostValues[(size_t) slot].load (std::memory_order_relaxed);
}

void MEngine::setParameter (int slot, float value)
{
    if (slot < 0 || slot >= numSlots || ! std::isfinite (value))
        return;

    // A host value is normalised: one outside 0..1 counts as the nearest end,
    // so the host never reads back (nor the state stores) what it cannot hold.
    value = juce::jlimit (0.0f, 1.0f, value);

    if (! isParameterAutomatable (slot))
    {
        // One float that readers take as it is: a release store spares the
        // host's every write of it a locked exchange.
        auto& cached = hostValues[(size_t) slot];
        if (std::abs (value - cached.load()) >= 0.00001f)
            cached.store (value, std::memory_order_release);
        return;
    }

    // Host writes come on any thread, the audio thread among them, so this
    // never waits. The audio thread's values are applied at the start of its
    // next block (hosts write many slots before each block), or by whoever
    // holds the gate then. Another thread's value is posted, and when
    // another writer is inside the gate, that writer applies it before it
    // leaves.
    if (isAudioThread())
    {
        const auto position = audioValues.getEnd();
        if (audioValues.add (slot, value, pendingHostValues.stampLatestFromRun (slot)))
        {
            audioValuePositions[(size_t) slot] = position;
            return;
        }
    }
    pendingHostValues.post (slot, value);
    applyPendingWrites();
}

bool MEngine::applyHostValue (int slot, float value, WriteEffects& effects)
{
    auto& cached = hostValues[(size_t) slot];
    const bool sameAsCached = std::abs (value - cached.load()) < 0.00001f;

    const auto& s = slots[(size_t) slot];
    const int id = s.parameterId;
    const auto& sound = soundDraft.sound;
    const int subIndex = getHostSubIndex (sound, id);
    const auto engineValue = (float) denormaliseValue (s.minimum, s.maximum, s.curve, value);

    // The cached value alone cannot tell a repeat: editor writes and presets
    // change the engine without touching it. A write repeats only when it also
    // leaves the engine's value as it is (after the setter's own rounding, so
    // repeated writes to rounding selectors do not re-render every time).
    if (sameAsCached && getValueAfterWrite (sound, id, engineValue, subIndex) == readValue (sound, id, subIndex))
        return false;

    // Readers take this one float as it is and order nothing by it: a
    // release store spares each value the locked exchange of a
    // sequentially consistent one.
    cached.store (value, std::memory_order_release);
    markStale (id);
    writeSound (soundDraft, id, engineValue, subIndex, true, effects);

    if (s.rendersTalvora)
        ++effects.continuousRenders;

    // Host writes may arrive on the audio thread: the editor hears of them
    // from the message thread.
    effects.deferredChangeMessage = true;
    return true;
}

int MEngine::getSlotIndex (int id) const noexcept
{
    if (id < 0)
        return -1;
    for (int i = 0; i < numSlots; ++i)
        if (slots[(size_t) i].parameterId == id)
            return i;
    return -1;
}

int MEngine::getHostSubIndex (const SoundSettings& sound, int id) noexcept
{
    if (id >= ParameterId::env2StageOn && id <= ParameterId::env2Center)
        return sound.env2.selectedStage;
    return 0;
}

juce::AudioProcessorParameter* MEngine::getHostParameter (int slot) const noexcept
{
    if (processor == nullptr || slot < 0)
        return nullptr;
    const auto& parameters = processor->getParameters();
    return slot < parameters.size() ? parameters[slot] : nullptr;
}

void MEngine::beginParameterGesture (int slot)
{
    if (! isParameterAutomatable (slot))
        return;
    if (auto* parameter = getHostParameter (slot))
        parameter->beginChangeGesture();
    gestureOpen = true;
}

void MEngine::endParameterGesture (int slot)
{
    if (! isParameterAutomatable (slot))
        return;
    if (auto* parameter = getHostParameter (slot))
        parameter->endChangeGesture();
    gestureOpen = false;
}

void MEngine::setValueNotifyingHost (int id, float value, int subIndex)
{
    if (auto* observer = testObserver.load())
        observer->valueSetNotifyingHost (id, value, subIndex);

    const int slot = getSlotIndex (id);
    const bool ownGesture = ! gestureOpen;
    if (ownGesture)
        beginParameterGesture (slot);

    setValue (id, value, subIndex);

    // Only the host's listeners hear of the new value; the parameter's
    // setValue (which would write it back into the engine) is not called.
    // The value is read as the editor reads it: a write still waiting for
    // the writers' gate counts.
    if (isParameterAutomatable (slot))
        if (auto* parameter = getHostParameter (slot))
        {
            const auto& s = slots[(size_t) slot];
            const float engineValue = getValue (id, getHostSubIndex (getSound(), id));
            parameter->sendValueChangedMessageToListeners ((float) normaliseValue (s.minimum, s.maximum, s.curve, engineValue));
        }

    if (ownGesture)
        endParameterGesture (slot);
}

void MEngine::updateHostParameters()
{
    for (int slot = 0; slot < numSlots; ++slot)
        if (isParameterAutomatable (slot))
            if (auto* parameter = getHostParameter (slot))
                parameter->sendValueChangedMessageToListeners (getParameter (slot));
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

juce::String MEngine::getParameterText (int slot)
{
    if (slot < 0 || slot >= numSlots || slots[(size_t) slot].isFree())
        return SettingsText::formatFloat (0.0f);

    // The same sub-index as getParameter, so text and value always agree.
    const auto& s = slots[(size_t) slot];
    const auto sound = getSound();
    auto text = SettingsText::formatFloat (readValue (sound, s.parameterId, getHostSubIndex (sound, s.parameterId)));
    if (s.label.isNotEmpty())
        text << " " << s.label;
    return text;
}

juce::String MEngine::getParameterValueText (int slot, float normalised) const
{
    if (slot < 0 || slot >= numSlots)
        return SettingsText::formatFloat (0.0f);

    // A free slot keeps a host value of 0..1 and shows it as it is.
    const auto& s = slots[(size_t) slot];
    const double value = denormaliseValue (s.minimum, s.maximum, s.curve, normalised);
    if (s.curve == UnitCurve::onOff || s.curve == UnitCurve::selector)
    {
        const int index = getStateIndex (s, value);
        const auto name = getStateName (*this, s, index);
        return name.isNotEmpty() ? name : juce::String (index);
    }
    return SettingsText::formatFloat ((float) value);
}

float MEngine::getParameterValueForText (int slot, const juce::String& text) const
{
    if (slot < 0 || slot >= numSlots)
        return 0.0f;

    const auto& s = slots[(size_t) slot];
    const auto typed = text.trim();
    if (s.curve == UnitCurve::onOff || s.curve == UnitCurve::selector)
        for (int index = (int) std::ceil (s.minimum); index <= (int) std::floor (s.maximum); ++index)
            if (const auto name = getStateName (*this, s, index); name.isNotEmpty() && name.equalsIgnoreCase (typed))
                return (float) normaliseValue (s.minimum, s.maximum, s.curve, index);

    float value = 0.0f;
    if (! SettingsText::parseFloat (typed, value))
        return getParameterDefaultValue (slot);
    return (float) normaliseValue (s.minimum, s.maximum, s.curve, value);
}

float MEngine::getParameterDefaultValue (int slot) const
{
    if (slot < 0 || slot >= numSlots || slots[(size_t) slot].isFree())
        return 0.0f;
    const auto& s = slots[(size_t) slot];
    return (float) normaliseValue (s.minimum, s.maximum, s.curve, s.defaultValue);
}

int MEngine::getParameterNumSteps (int slot) const
{
    if (slot >= 0 && slot < numSlots && ! slots[(size_t) slot].isFree() && slots[(size_t) slot].curve == UnitCurve::onOff)
        return 2;
    return continuousSteps;
}
}
