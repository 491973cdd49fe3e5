#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** The Debug page of the settings window. Its controls are still to come:
    for now an empty page of its size that takes part in the binding. */
class SettingsDebug : public juce::Component,
           public EngineBase
{
public:
    SettingsDebug() { setSize (600, 400); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsDebug)
};
}
