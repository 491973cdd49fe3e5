#pragma once

#include <atomic>
#include <cstdint>

namespace talvora
{
/** A monotonic millisecond counter that wraps at 2^32. The engine reads time
    through this so tests can drive the timer and the MIDI hold-back rules. */
class MillisecondClock
{
public:
    virtual ~MillisecondClock() = default;
    virtual uint32_t now() const noexcept = 0;

    /** JUCE's millisecond counter. */
    static MillisecondClock& system();
};

/** A clock that only moves when told to. */
class ManualClock : public MillisecondClock
{
public:
    uint32_t now() const noexcept override { return time.load(); }
    void advance (uint32_t ms) noexcept { time.fetch_add (ms); }
    void set (uint32_t ms) noexcept { time.store (ms); }

private:
    std::atomic<uint32_t> time { 0 };
};
}
