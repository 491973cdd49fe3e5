// Hand-over of the delay clouds between the audio, parameter and message
// threads: what the audio thread may and may not wait for.

#include "engine/MEngine.h"
#include "engine/clouds/MTalvora.h"
#include "engine/clouds/MTalvoraPool.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

using namespace talvora;

namespace
{
/** Holds the job's listener lock (the framework calls listeners under it)
    until released, the first time a job is told to exit. */
struct LockHoldingListener : juce::Thread::Listener
{
    void exitSignalSent() override
    {
        calls.fetch_add (1);
        if (holding.exchange (true))
            return;
        while (! released.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    std::atomic<bool> holding { false }, released { false };
    std::atomic<int> calls { 0 };
};
}

// A continuous change (a knob move, the host's tempo on the audio thread) calls
// off the renders of the keys not played lately. That must take no lock: while
// another thread holds a job's lock, the request still returns.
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

    // The lock stays held until the request has returned and the scheduler
    // has called the render off; either would still be waiting for the lock
    // when the (generous) wait ends.
    std::atomic<bool> returned { false };
    std::thread requester ([&] { pool.requestRender (true); returned.store (true); });
    for (int i = 0; i < 60000 && ! (returned.load() && cloud->calledOff.load()); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    const bool returnedWhileHeld = returned.load();
    const bool calledOffWhileHeld = cloud->calledOff.load();
    listener.released.store (true);
    requester.join();
    holder.join();
    cloud->removeListener (&listener);

    EXPECT_TRUE (returnedWhileHeld) << "the request waited for the job's lock";
    EXPECT_TRUE (calledOffWhileHeld) << "calling the render off waited for the job's lock";
    EXPECT_EQ (listener.calls.load(), 1) << "no listener callback (they run under the lock)";
    EXPECT_TRUE (cloud->calledOff.load());
    EXPECT_EQ (cloud->renderRequests.load(), 0);
}
