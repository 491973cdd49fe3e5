#pragma once

namespace talvora
{
/** Asks the windowing system to report a held key's auto-repeat as repeated
    presses only. X otherwise sends every repeat as a release and a press of
    equal time, and the framework tells them from a real release only when
    the press is already waiting as the release is handled: on a busy
    machine it often is not, and a held key ends and restarts its note. Holds
    for the program's whole connection to the display; true when the display
    keeps held keys down that way. Message thread only. */
bool repeatHeldKeysAsPressesOnly();
}
