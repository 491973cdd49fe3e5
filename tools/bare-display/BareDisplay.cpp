#include "BareDisplay.h"

#include <X11/Xlib.h>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace talvora
{
bool prepareBareXDisplay()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return true;

    // The connection stays open for the program's life: an X server that
    // loses its last client resets and forgets the atoms again. While it
    // resets it refuses connections for a moment, so a refusal is retried.
    static Display* display = []
    {
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            if (Display* opened = XOpenDisplay (nullptr))
                return opened;
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
        return static_cast<Display*> (nullptr);
    }();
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
