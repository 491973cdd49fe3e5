#pragma once

#include <juce_core/juce_core.h>

namespace talvora
{
/** Keeps one running program per lock file: the file is locked for as long
    as the object lives. The lock belongs to the open file, not to the file's
    existence, so the kernel drops it when the program ends in any way, a
    killed one included, and the file left behind holds nothing. Programs the
    holder starts do not inherit it. */
class InstanceLock
{
public:
    /** Creates the file (and its folder) when missing and tries to lock it. */
    explicit InstanceLock (const juce::File& file);
    ~InstanceLock();

    /** This object holds the lock. */
    bool isLocked() const noexcept { return descriptor >= 0; }
    /** Another holder has the lock: a program with these settings runs. */
    bool isHeldElsewhere() const noexcept { return heldElsewhere; }

private:
    int descriptor = -1;
    bool heldElsewhere = false;

    JUCE_DECLARE_NON_COPYABLE (InstanceLock)
};
}
