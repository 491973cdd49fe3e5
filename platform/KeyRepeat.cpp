// The X headers come with the framework's only when asked for before its
// first inclusion.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/KeyRepeat.h"

namespace talvora
{
bool repeatHeldKeysAsPressesOnly()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    // The framework loads libX11 at run time rather than linking it; the
    // keyboard extension's call is taken from that same library.
    static juce::DynamicLibrary x11 ("libX11.so.6");
    using SetDetectableAutoRepeat = Bool (*) (::Display*, Bool, Bool*);
    const auto setDetectable = (SetDetectableAutoRepeat) x11.getFunction ("XkbSetDetectableAutoRepeat");
    if (setDetectable == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    Bool supported = False;
    return setDetectable (display, True, &supported) && supported;
   #else
    return false;
   #endif
}
}
