#include "engine/clouds/WorkerRetirement.h"

#include <atomic>
#include <vector>

namespace talvora
{
namespace
{
/** Run by a worker: tells its own thread to leave once the job is done, and
    names the thread, so the caller can wait for it. A worker that has been
    told to leave takes no further job, so each such job retires a different
    worker. */
struct RetirementJob final : juce::ThreadPoolJob
{
    RetirementJob() : juce::ThreadPoolJob ("Retire worker") {}

    JobStatus runJob() override
    {
        auto* thread = juce::Thread::getCurrentThread();
        thread->signalThreadShouldExit();
        worker.store (thread);
        return jobHasFinished;
    }

    std::atomic<juce::Thread*> worker { nullptr };
};
}

void retireWorkers (juce::ThreadPool& pool)
{
    std::vector<std::unique_ptr<RetirementJob>> jobs;
    for (int i = 0; i < pool.getNumThreads(); ++i)
    {
        jobs.push_back (std::make_unique<RetirementJob>());
        pool.addJob (jobs.back().get(), false);
    }

    for (auto& job : jobs)
    {
        while (job->worker.load() == nullptr)
            juce::Thread::sleep (1);
        job->worker.load()->waitForThreadToExit (-1);
    }
}
}
