#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** The keyboard bar at the bottom of the editor. Its keyboard, pitch wheel
    and voice controls are still to come; for now it is an empty panel that
    takes part in the binding (the main component gives it 980 x 92). */
class KeyboardComponent : public juce::Component,
                          public EngineBase
{
public:
    KeyboardComponent();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardComponent)
};
}
