#include "platform/MillisecondClock.h"

#include <juce_core/juce_core.h>

namespace talvora
{
namespace
{
class SystemClock : public MillisecondClock
{
public:
    uint32_t now() const noexcept override { return juce::Time::getApproximateMillisecondCounter(); }
};
}

MillisecondClock& MillisecondClock::system()
{
    static SystemClock clock;
    return clock;
}
}
