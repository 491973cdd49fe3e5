#pragma once

#include <atomic>
#include <thread>

namespace talvora
{
/** Lets one writer at a time change a record that is then published whole.

    tryEnter never waits: the audio thread and host threads use it and leave
    their change for the writer inside when the gate is taken. enter waits
    until the gate is free and is for threads that may wait (the message
    thread); the writer inside holds it only while it writes and publishes.
    A writer waiting in enter gets the next turn: while one waits, tryEnter
    fails, so writers that never wait leave their change to it rather than
    take the gate again and again before it. Not re-entrant. */
class WriterGate
{
public:
    bool tryEnter() noexcept
    {
        return waiting.load() == 0 && take();
    }

    void enter() noexcept
    {
        waiting.fetch_add (1);
        // The writer inside leaves within microseconds unless its thread is
        // preempted: spin (reading, so the writer inside keeps its cache line)
        // before handing the processor over, so the turn is not lost to a
        // scheduler round.
        for (int spins = 0; held.load (std::memory_order_relaxed) || ! take(); ++spins)
            if (spins >= spinsBeforeYield)
                std::this_thread::yield();
        waiting.fetch_sub (1);
    }

    void exit() noexcept { held.store (false); }

    /** A writer waits in enter (for diagnostics and tests). */
    bool hasWaitingWriter() const noexcept { return waiting.load() != 0; }

private:
    static constexpr int spinsBeforeYield = 100000;

    bool take() noexcept
    {
        bool expected = false;
        return held.compare_exchange_strong (expected, true);
    }

    std::atomic<bool> held { false };
    std::atomic<int> waiting { 0 };
};
}
