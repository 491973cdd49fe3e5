#pragma once

namespace talvora::gui
{
/** Whether the X server reports this program's held keys as repeated presses
    only, without a release before each repeat. */
bool displayRepeatsHeldKeysAsPressesOnly();

/** Switches the X server's key repeat off while it lives and puts the server's
    earlier setting back: a held key then sends one press and nothing more. */
class ScopedServerKeyRepeatOff
{
public:
    ScopedServerKeyRepeatOff();
    ~ScopedServerKeyRepeatOff();
    ScopedServerKeyRepeatOff (const ScopedServerKeyRepeatOff&) = delete;
    ScopedServerKeyRepeatOff& operator= (const ScopedServerKeyRepeatOff&) = delete;

private:
    bool wasOn = false;
};
}
