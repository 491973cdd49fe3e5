#pragma once

#include <juce_core/juce_core.h>

namespace talvora
{
/** One of the 128 host parameters: bound to one engine value (its ParameterId)
    with a range, a unit curve and the automation and re-render flags. */
struct ParameterSlot
{
    juce::String name;
    juce::String label;
    double minimum = 0.0;
    double maximum = 1.0;
    double defaultValue = 0.0;
    float step = 1.0f;
    int curve = 0;
    bool rendersTalvora = false;
    bool automatable = false;
    bool extended = false;
    /** Learned MIDI controller 0..127; -1 none; -2 learning. Written by the
        audio thread (MIDI learn) and the message thread (the knob's menu). */
    std::atomic<int> midiController { -1 };
    /** ParameterId of the engine value; -1 for a free slot. */
    int parameterId = -1;

    bool isFree() const noexcept { return parameterId < 0; }

    void reset()
    {
        name = {};
        label = {};
        minimum = 0.0;
        maximum = 1.0;
        defaultValue = 0.0;
        step = 1.0f;
        curve = 0;
        rendersTalvora = false;
        automatable = false;
        extended = false;
        midiController.store (-1);
        parameterId = -1;
    }
};
}
