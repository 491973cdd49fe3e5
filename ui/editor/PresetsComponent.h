#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** The preset browser, shown over the whole section area. Its controls are still to come: for now an empty
    panel of its size that takes part in the binding. */
class PresetsComponent : public juce::Component,
           public EngineBase
{
public:
    PresetsComponent() { setSize (980, 529); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsComponent)
};
}
