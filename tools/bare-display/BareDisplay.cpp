#include "BareDisplay.h"

#include <X11/Xlib.h>
#include <cstdlib>

namespace talvora
{
bool prepareBareXDisplay()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return true;

    // The connection stays open for the program's life: an X server that
    // loses its last client resets and forgets the atoms again.
    static Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    const char* names[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                            "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN" };
    for (const char* name : names)
        XInternAtom (display, name, False);

    XSync (display, False);
    return true;
}
}
