#pragma once

#include "SessionRunner.h"

#include <string>

namespace aaxhost
{
/** Embeds a fresh instance's editor in an X11 window of the host's own
    through the view container: prints the view size and the window's
    children, writes what the window shows to screenshotFile (PNG), detaches
    (no child window may remain), attaches again and releases the GUI object
    while attached. True when every step succeeded and every host reference
    was given back. Needs $DISPLAY. */
bool runEditorSession (const RegisteredProcedures& procedures, double sampleRate, const std::string& screenshotFile);
}
