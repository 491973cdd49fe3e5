// What a host reads back of the slots it writes on the audio thread. A VST3
// wrapper writes each automated slot twice before a block (from its
// controller, then from the block's parameter changes), each time only when
// the slot does not already read back the value.

#include "engine/GlissaroAudioProcessor.h"
#include "engine/MEngine.h"
#include "engine/parameters/ParameterId.h"
#include "engine/parameters/UnitCurve.h"
#include "support/FullAutomationScope.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace talvora;

namespace
{
/** Counts the value changes the host's listeners hear of. */
struct ChangeCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override {}
    int changes = 0;
};

/** The normalised value of the slot in the published sound. */
float publishedHostValue (MEngine& engine, int slot)
{
    const auto& s = engine.getSlot (slot);
    const bool staged = s.parameterId >= ParameterId::env2StageOn && s.parameterId <= ParameterId::env2Center;
    const int subIndex = staged ? (int) engine.getValue (ParameterId::env2Stage, 0) : 0;
    return (float) normaliseValue (s.minimum, s.maximum, s.curve, engine.getValue (s.parameterId, subIndex));
}
}

TEST (HostReadBack, TheAudioThreadReadsBackWhatItWroteUntilTheBlockPublishesIt)
{
    // Every automatable slot, switches and rounding selectors among them:
    // the second write of each value is found already there, and once the
    // block has taken the values every thread reads back the sound as
    // published.
    FullAutomationScope fullAutomation (true);
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    processor.prepareToPlay (44100.0, 64);
    const auto& parameters = processor.getParameters();

    std::vector<int> automatable;
    for (int slot = 0; slot < MEngine::numSlots; ++slot)
        if (engine.isParameterAutomatable (slot))
            automatable.push_back (slot);
    ASSERT_GT (automatable.size(), 60u);

    ChangeCounter counter;
    for (const int slot : automatable)
        parameters[slot]->addListener (&counter);

    std::vector<int> notReadBack, notPublished;
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        for (const int slot : automatable)
        {
            auto& parameter = *parameters[slot];
            const float held = parameter.getValue();
            const float moved = held > 0.5f ? held - 0.137f : held + 0.137f;
            for (int write = 0; write < 2; ++write)
                if (parameter.getValue() != moved)
                    parameter.setValueNotifyingHost (moved);
            if (parameter.getValue() != moved)
                notReadBack.push_back (slot);
        }
        processor.processBlock (buffer, midi);
        for (const int slot : automatable)
            if (parameters[slot]->getValue() != publishedHostValue (engine, slot))
                notPublished.push_back (slot);
    });
    audio.join();

    EXPECT_EQ (notReadBack, std::vector<int>());
    EXPECT_EQ (counter.changes, (int) automatable.size());
    EXPECT_EQ (notPublished, std::vector<int>());
    for (const int slot : automatable)
    {
        EXPECT_EQ (parameters[slot]->getValue(), publishedHostValue (engine, slot)) << "slot " << slot;
        parameters[slot]->removeListener (&counter);
    }
}
