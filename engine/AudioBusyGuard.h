#pragma once

#include <atomic>

namespace talvora
{
/** The hand-over between the message thread, which reconfigures voices and
    clouds, and the audio thread, which must never see them half-changed.

    The audio thread announces each block before it checks the busy count, and
    the message thread raises the count and then waits (bounded) until no block
    is in flight. With sequentially consistent atomics one of the two always
    sees the other, so no block can be past the check while a reconfiguration
    runs. The audio thread never blocks or waits. Raising is counted, so nested
    reconfigurations keep the engine busy until the outermost one ends. */
class AudioBusyGuard
{
public:
    /** Audio thread: true when the block may run; then call exitBlock(). */
    bool enterBlock() noexcept;
    void exitBlock() noexcept;

    /** Message thread: raises the busy count and waits for the running block. */
    void raise() noexcept;
    void lower() noexcept;

    bool isBusy() const noexcept { return busyCount.load() > 0; }
    /** How often the busy count was raised (for diagnostics and tests). */
    int getRaiseCount() const noexcept { return raises.load(); }

    /** The longest time raise() waits for a block to finish. */
    static constexpr int maxWaitMilliseconds = 2000;

private:
    std::atomic<int> busyCount { 0 };
    std::atomic<int> blocksInFlight { 0 };
    std::atomic<int> raises { 0 };
};

/** Keeps the engine busy for the lifetime of the object. */
class ScopedBusy
{
public:
    explicit ScopedBusy (AudioBusyGuard& g) noexcept : guard (g) { guard.raise(); }
    ~ScopedBusy() { guard.lower(); }
    ScopedBusy (const ScopedBusy&) = delete;
    ScopedBusy& operator= (const ScopedBusy&) = delete;

private:
    AudioBusyGuard& guard;
};
}
