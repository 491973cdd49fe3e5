#include "platform/MillisecondClock.h"

#include <juce_core/juce_core.h>

namespace talvora
{
namespace
{
class SystemClock : public MillisecondClock
{
public:
    // The approximate counter only moves when something reads the exact one
    // (a timer thread does); without one (offline renders) it stands still.
    uint32_t now() const noexcept override { return juce::Time::getMillisecondCounter(); }
};
}

MillisecondClock& MillisecondClock::system()
{
    static SystemClock clock;
    return clock;
}
}
