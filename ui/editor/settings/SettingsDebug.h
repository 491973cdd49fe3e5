#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** The Debug page of the settings window. The window removes it at its first
    attach, before it is ever bound or shown, in every build: the diagnostic
    switches keep their fixed values (see DebugSwitches), so the page holds
    no controls. It stays an empty page of its size so that the window's tab
    set is the same in every build until that attach. */
class SettingsDebug : public juce::Component,
           public EngineBase
{
public:
    SettingsDebug() { setSize (600, 400); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsDebug)
};
}
