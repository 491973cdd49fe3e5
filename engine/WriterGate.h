#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
#endif

namespace talvora
{
/** Lets one writer at a time change a record that is then published whole.

    tryEnter and tryEnterAhead never wait: the audio thread and host threads
    use them and leave their change for the writer inside when the gate is
    taken. enter waits until the gate is free and is for threads that may
    wait (the message thread); the writer inside holds it only while it
    writes and publishes.

    A writer waiting in enter gets the next turn: while one waits, tryEnter
    refuses a free gate, so writers that never wait leave their change to it
    rather than take the gate again and again before it. Should the waiter's
    thread not run when the gate frees, the gate stays free for it all the
    same: what the others leave meanwhile waits for it, bar what
    tryEnterAhead takes. tryEnterAhead, for a writer whose stay is short and
    bounded (the audio thread), never defers. Not re-entrant. */
class WriterGate
{
public:
    bool tryEnter() noexcept { return waiting.load() == 0 && take(); }

    bool tryEnterAhead() noexcept { return take(); }

    void enter() noexcept
    {
        // A free gate with nobody waiting is taken at once.
        if (waiting.load() == 0 && take())
            return;
        waiting.fetch_add (1);
        // The writer inside leaves within microseconds unless its thread is
        // preempted: spin for up to spinTime (reading, so the writer inside
        // keeps its cache line, and pausing, so a hyper-thread sibling keeps
        // the core) before handing the processor over between tries.
        if (! spinToTake())
            while (held.load (std::memory_order_relaxed) || ! take())
                std::this_thread::yield();
        waiting.fetch_sub (1);
    }

    void exit() noexcept { held.store (false); }

    /** A writer waits in enter (for diagnostics and tests). */
    bool hasWaitingWriter() const noexcept { return waiting.load() != 0; }

private:
    static constexpr std::chrono::microseconds spinTime { 50 };
    /** Pauses between two looks at the clock. */
    static constexpr int pausesPerLook = 64;

    bool spinToTake() noexcept
    {
        const auto until = std::chrono::steady_clock::now() + spinTime;
        for (;;)
        {
            for (int i = 0; i < pausesPerLook; ++i)
            {
                if (! held.load (std::memory_order_relaxed) && take())
                    return true;
                pause();
            }
            if (std::chrono::steady_clock::now() >= until)
                return false;
        }
    }

    static void pause() noexcept
    {
       #if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
       #elif defined(__aarch64__)
        asm volatile ("yield");
       #endif
    }

    bool take() noexcept
    {
        bool expected = false;
        return held.compare_exchange_strong (expected, true);
    }

    std::atomic<bool> held { false };
    std::atomic<int> waiting { 0 };
};
}
