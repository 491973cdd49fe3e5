#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** The model editor, shown over the top of the section area. Its controls are still to come: for now an empty
    panel of its size that takes part in the binding. */
class OverlayComponent : public juce::Component,
           public EngineBase
{
public:
    OverlayComponent() { setSize (980, 411); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayComponent)
};
}
