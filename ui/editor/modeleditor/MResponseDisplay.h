#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** The arrival times of the echoes the current model and density produce, one
    vertical line per echo across the display's width. The cloud's taps run in
    four groups of eight in series: the first group's taps arrive at their own
    times, and each later group delays everything that arrived before it once
    more by each of its own times. */
class MResponseDisplay : public juce::Component,
                         public EngineBase
{
public:
    MResponseDisplay();

    void paint (juce::Graphics&) override;

    // EngineBase: attach rebuilds; engine changes are followed only when the
    // model editor refreshes.
    void attach() override;

    /** Recomputes the arrival times from the engine and repaints; nothing
        while the display is hidden or the current model is outside the table. */
    void rebuild();

    /** The echoes' arrival times in ms, in the order they were computed. */
    juce::Array<float> arrivalTimes;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MResponseDisplay)
};
}
