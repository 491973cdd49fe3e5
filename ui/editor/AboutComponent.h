#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** The content of the about window. Its controls are still to come: for now an empty
    panel of its size that takes part in the binding. */
class AboutComponent : public juce::Component,
           public EngineBase
{
public:
    AboutComponent() { setSize (600, 401); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
};
}
