// A thread pool's workers are retired before the pool goes: every worker
// leaves, a worker still busy with a long job is waited for rather than
// killed (the pool's destructor kills a worker after 500 ms), and the pool
// can then be deleted without touching a thread.

#include "engine/clouds/WorkerRetirement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace talvora;

namespace
{
/** Holds its worker, deaf to the pool's stop signal, until released. */
struct HeldJob final : juce::ThreadPoolJob
{
    HeldJob() : juce::ThreadPoolJob ("Held") {}

    JobStatus runJob() override
    {
        started.signal();
        release.wait (-1);
        finished.store (true);
        return jobHasFinished;
    }

    juce::WaitableEvent started, release;
    std::atomic<bool> finished { false };
};
}

TEST (WorkerRetirement, WaitsForABusyWorkerAndLeavesNoThreadForThePoolToKill)
{
    for (int threads : { 1, 3 })
    {
        SCOPED_TRACE (threads);
        auto pool = std::make_unique<juce::ThreadPool> (threads, 0, juce::Thread::Priority::background);
        HeldJob held;
        pool->addJob (&held, false);
        ASSERT_TRUE (held.started.wait (-1));

        std::atomic<bool> retired { false };
        std::thread retiring ([&] { retireWorkers (*pool); retired.store (true); });

        // Well past the 500 ms the pool's destructor would give the worker:
        // the retirement is still waiting for the held job.
        juce::Thread::sleep (700);
        EXPECT_FALSE (retired.load());
        held.release.signal();
        retiring.join();

        EXPECT_TRUE (held.finished.load());
        EXPECT_FALSE (pool->contains (&held));
        pool.reset();
    }
}
