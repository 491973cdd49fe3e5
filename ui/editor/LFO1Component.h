#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** The LFO panel of the section area. Its controls are still to come: for now an empty
    panel of its size that takes part in the binding. */
class LFO1Component : public juce::Component,
           public EngineBase
{
public:
    LFO1Component() { setSize (295, 80); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFO1Component)
};
}
