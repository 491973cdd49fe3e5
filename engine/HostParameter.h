#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace talvora
{
class MEngine;

/** One of the 128 host-visible parameters; it holds no value of its own and
    forwards every call to the engine's slot with the same index. */
class HostParameter : public juce::AudioProcessorParameter
{
public:
    HostParameter (MEngine& engine, int slotIndex);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isAutomatable() const override;

    int getSlotIndex() const noexcept { return slotIndex; }

private:
    MEngine& engine;
    const int slotIndex;
};
}
