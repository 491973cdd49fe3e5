#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** The content of the settings window. Its controls are still to come: for now an empty
    panel of its size that takes part in the binding. */
class SettingsComponent : public juce::Component,
           public EngineBase
{
public:
    SettingsComponent() { setSize (600, 430); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
};
}
