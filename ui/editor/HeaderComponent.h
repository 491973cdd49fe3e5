#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** The 980 x 90 bar at the top of the editor. Its controls (preset menu,
    volume knob, meter, MIDI light, buttons) are still to come; for now it is
    an empty panel of its size that takes part in the binding. */
class HeaderComponent : public juce::Component,
                        public EngineBase
{
public:
    HeaderComponent();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderComponent)
};
}
