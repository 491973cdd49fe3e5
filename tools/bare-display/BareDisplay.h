#pragma once

namespace talvora
{
/** Readies an X server that runs no window manager (Xvfb in tests and in the
    snapshot tool) for JUCE's windows: JUCE asks for the window manager's
    atoms only if they exist and then passes a missing one (None) to the
    server, which fails the request and ends the program. Interning them
    once, on a connection kept open, makes them exist. Does nothing without
    $DISPLAY; false when the display could not be opened. */
bool prepareBareXDisplay();
}
