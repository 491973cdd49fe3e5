#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** The panel of one oscillator (index 0 or 1) in the section area. Its
    controls are still to come: for now an empty panel of its size that takes
    part in the binding. */
class VCOComponent : public juce::Component,
                     public EngineBase
{
public:
    explicit VCOComponent (int oscillatorIndex) : index (oscillatorIndex) { setSize (240, 80); }

    const int index;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VCOComponent)
};
}
