#pragma once

namespace talvora::test
{
/** Counts heap allocations made by the current thread while it lives.
    Wrap an audio callback in one and expect getAllocations() == 0. */
class RealtimeGuard
{
public:
    RealtimeGuard() noexcept;
    ~RealtimeGuard();
    RealtimeGuard (const RealtimeGuard&) = delete;
    RealtimeGuard& operator= (const RealtimeGuard&) = delete;

    int getAllocations() const noexcept;

private:
    int countAtStart;
};
}
