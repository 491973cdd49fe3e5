// Hand-over of the delay clouds between the audio, parameter and message
// threads: what the audio thread may and may not wait for.

#include "engine/MEngine.h"
#include "engine/MTalvora.h"
#include "engine/MTalvoraPool.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

using namespace talvora;

namespace
{
using Clock = std::chrono::steady_clock;

/** Holds the job's listener lock (the framework calls listeners under it) for
    up to holdMs the first time a job is told to exit. */
struct LockHoldingListener : juce::Thread::Listener
{
    static constexpr int holdMs = 400;

    void exitSignalSent() override
    {
        calls.fetch_add (1);
        if (holding.exchange (true))
            return;
        const auto end = Clock::now() + std::chrono::milliseconds (holdMs);
        while (! released.load() && Clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    std::atomic<bool> holding { false }, released { false };
    std::atomic<int> calls { 0 };
};
}

// A continuous change (a knob move, the host's tempo on the audio thread) calls
// off the renders of the keys not played lately. That must take no lock: while
// another thread holds a job's lock, the request still returns at once.
TEST (CloudHandOver, CallingOffRendersTakesNoLockAnotherThreadHolds)
{
    ManualClock clock;
    MEngine engine { nullptr, clock };
    engine.prepare (44100.0, 64);
    auto& pool = engine.getPool();

    // Key 60 is not among the most recently played keys: its render is called off.
    auto* cloud = pool.getCloud (1, 60);
    ASSERT_NE (cloud, nullptr);
    LockHoldingListener listener;
    cloud->addListener (&listener);

    std::thread holder ([&] { cloud->signalJobShouldExit(); });
    while (! listener.holding.load())
        std::this_thread::yield();

    const auto start = Clock::now();
    pool.requestRender (true);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
    listener.released.store (true);
    holder.join();
    cloud->removeListener (&listener);

    EXPECT_LT (elapsed, LockHoldingListener::holdMs / 4) << "the request waited for the job's lock";
    EXPECT_EQ (listener.calls.load(), 1) << "no listener callback (they run under the lock)";
    EXPECT_TRUE (cloud->calledOff.load());
    EXPECT_EQ (cloud->renderRequests.load(), 0);
}
