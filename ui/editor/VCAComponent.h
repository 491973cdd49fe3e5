#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** The first envelope's panel of the section area. Its controls are still to come: for now an empty
    panel of its size that takes part in the binding. */
class VCAComponent : public juce::Component,
           public EngineBase
{
public:
    VCAComponent() { setSize (410, 142); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VCAComponent)
};
}
