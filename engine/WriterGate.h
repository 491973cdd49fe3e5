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
    Not re-entrant. */
class WriterGate
{
public:
    bool tryEnter() noexcept
    {
        bool expected = false;
        return held.compare_exchange_strong (expected, true);
    }

    void enter() noexcept
    {
        while (! tryEnter())
            std::this_thread::yield();
    }

    void exit() noexcept { held.store (false); }

private:
    std::atomic<bool> held { false };
};
}
