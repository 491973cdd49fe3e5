#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** The filter panel of the section area. Its controls are still to come: for now an empty
    panel of its size that takes part in the binding. */
class FilterComponent : public juce::Component,
           public EngineBase
{
public:
    FilterComponent() { setSize (202, 105); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterComponent)
};
}
