#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** The delay-cloud panel of the section area. Its controls are still to come: for now an empty
    panel of its size that takes part in the binding. */
class GlissaroTalvoraComponent : public juce::Component,
           public EngineBase
{
public:
    GlissaroTalvoraComponent() { setSize (553, 80); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlissaroTalvoraComponent)
};
}
