// The X headers come with the framework's only when asked for first; their
// macros stay in this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/KeyRepeatMode.h"

namespace talvora::gui
{
// The call returns whether detectable auto-repeat is set and fills supported; both must be true,
// and the X lock is held around the call.
bool displayRepeatsHeldKeysAsPressesOnly()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    Bool supported = False;
    return XkbGetDetectableAutoRepeat (display, &supported) && supported;
}

ScopedServerKeyRepeatOff::ScopedServerKeyRepeatOff()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XKeyboardState state {};
    XGetKeyboardControl (display, &state);
    // The global auto-repeat state is remembered so the destructor can restore it.
    wasOn = state.global_auto_repeat == AutoRepeatModeOn;
    XAutoRepeatOff (display);
    // Syncing waits for the server to apply the change before any key is pressed.
    XSync (display, False);
}

ScopedServerKeyRepeatOff::~ScopedServerKeyRepeatOff()
{
    // Repeat is switched back on only if it was on before.
    if (! wasOn)
        return;
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XAutoRepeatOn (display);
    XSync (display, False);
}
}
