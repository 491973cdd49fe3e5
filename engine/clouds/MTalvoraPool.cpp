#include "engine/clouds/MTalvoraPool.h"
#include "engine/clouds/WorkerRetirement.h"
#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvora.h"
#include "engine/voices/VoiceManager.h"
#include "engine/dsp/DelayNetwork.h"

#include <cstdio>
#include <thread>

namespace talvora
{
MTalvoraPool::MTalvoraPool (MEngine& e) : juce::Thread ("TalvoraPool"), engine (e)
{
    createTalvoras();

    // Background rendering must never compete with the audio thread.
    workers = std::make_unique<juce::ThreadPool> (1, 0, juce::Thread::Priority::background);
    if (! startThread (juce::Thread::Priority::background))
        std::printf ("thread priority failed.\n");
}

MTalvoraPool::~MTalvoraPool()
{
    stop();
    deleteClouds();
    workers.reset();
}

//==============================================================================
void MTalvoraPool::createTalvoras()
{
    std::lock_guard<std::mutex> lock (scheduleLock);
    waitForAllLocked (true);
    deleteClouds();

    if (stopped.load())
        return;

    // New clouds run at the engine's rate from the start: voices copy the
    // rate from the playable cloud, and a later prepare with the same rate
    // would not set it again.
    const float rate = engine.sampleRate.load();
    const int lowest = juce::jlimit (0, numKeys - 1, GlobalSettings::lowestKey.load());
    const int highest = juce::jlimit (0, numKeys - 1, GlobalSettings::highestKey.load());
    for (int key = lowest; key <= highest; ++key)
    {
        auto* playable = new MTalvora (engine, key);
        auto* rendering = new MTalvora (engine, key);
        playable->setSampleRate (rate);
        rendering->setSampleRate (rate);
        playable->jobState.store (MTalvora::current);
        clouds[0][(size_t) key].store (playable);
        clouds[1][(size_t) key].store (rendering);
    }
}

void MTalvoraPool::deleteClouds()
{
    std::array<MTalvora*, 2 * numKeys> old {};
    size_t n = 0;
    for (auto& row : clouds)
        for (auto& slot : row)
            if (auto* cloud = slot.exchange (nullptr))
                old[n++] = cloud;

    // A request on the audio or parameter thread may still hold a cloud it
    // read before the slots were cleared; it finishes within microseconds.
    while (slotReaders.load() > 0)
        std::this_thread::yield();

    for (size_t i = 0; i < n; ++i)
        delete old[i];
}

void MTalvoraPool::resetAll (bool playable)
{
    std::lock_guard<std::mutex> lock (scheduleLock);
    waitForAllLocked (true);
    for (int key = 0; key < numKeys; ++key)
    {
        if (auto* rendering = settledRenderingCloud (key))
            rendering->reset();

        // A voice still copying blocks reads the playable cloud's stores, which
        // must stay unchanged (a reset may reallocate them): that cloud keeps
        // its content until a re-render is swapped in after the copy.
        auto* current = clouds[0][(size_t) key].load();
        if (playable && current != nullptr && ! isVoiceCopying (key))
            current->reset();
    }
}

MTalvora* MTalvoraPool::settledRenderingCloud (int key) const noexcept
{
    // With the clouds off a reset lets the audio run on, and a note may be
    // swapping a finished render in at this moment: claimed, that cloud is
    // the key's playable one, although the exchange has not moved it yet. What
    // the exchange leaves in the render row is reset instead, once the old
    // playable cloud it brings along is marked idle (a few steps on the audio
    // thread, which never waits). Nothing becomes rendered meanwhile: the
    // caller holds the scheduler's lock and has drained the worker.
    for (int spins = 0;; ++spins)
    {
        auto* cloud = clouds[1][(size_t) key].load();
        if (cloud == nullptr || cloud->jobState.load() != MTalvora::current)
            return cloud;
        if (spins > 64)
            std::this_thread::yield();
    }
}

void MTalvoraPool::setActive (bool on)
{
    std::lock_guard<std::mutex> lock (scheduleLock);
    waitForAllLocked (true);
    for (auto& row : clouds)
        for (auto& slot : row)
            if (auto* cloud = slot.load())
                cloud->active.store (on);
}

void MTalvoraPool::setSampleRate (double rate)
{
    // The caller's RenderHold has drained the worker.
    for (auto& row : clouds)
        for (auto& slot : row)
            if (auto* cloud = slot.load())
                cloud->setSampleRate ((float) rate);
}

MTalvoraPool::RenderHold::RenderHold (MTalvoraPool& pool) : lock (pool.scheduleLock)
{
    pool.waitForAllLocked (false);
}

//==============================================================================
void MTalvoraPool::waitForAll()
{
    std::lock_guard<std::mutex> lock (scheduleLock);
    waitForAllLocked (true);
}

void MTalvoraPool::waitForAllLocked (bool discardRendered)
{
    // Whatever runs or waits is discarded by the caller (a reset or a new set
    // of clouds), so a running render is told to stop rather than waited out.
    for (auto& row : clouds)
    {
        for (auto& slot : row)
        {
            auto* cloud = slot.load();
            if (cloud == nullptr)
                continue;

            // A render in flight, or finished and not swapped in, was asked
            // for; what follows makes it stale, so it is asked for again and
            // redone with the new settings rather than lost.
            const int before = cloud->jobState.load();
            dequeue (*cloud, RunningRender::interrupt, discardRendered ? Rendered::discard : Rendered::keep);
            if (before == MTalvora::queued || (discardRendered && before == MTalvora::rendered))
                cloud->renderRequests.fetch_add (1);
        }
    }
}

bool MTalvoraPool::dequeue (MTalvora& cloud, RunningRender running, Rendered rendered)
{
    // removeJob() fails while the job runs. This runs whatever the state says:
    // a job sets its final state just before the worker lets go of it, and it
    // may be queued again only once the worker has.
    if (running == RunningRender::skip)
    {
        if (! workers->removeJob (&cloud, false, 0))
            return false;
    }
    else
    {
        // Told to stop, the render leaves the worker within one poll or two.
        while (! workers->removeJob (&cloud, true, 0))
            juce::Thread::sleep (dequeuePollMs);
    }

    int expected = MTalvora::queued;
    if (cloud.jobState.compare_exchange_strong (expected, MTalvora::idle))
        return true;
    // The audio thread may claim a rendered cloud at the same moment: exactly
    // one of the two compare-exchanges wins.
    if (expected == MTalvora::rendered && rendered == Rendered::discard
        && cloud.jobState.compare_exchange_strong (expected, MTalvora::idle))
        return true;
    return expected == MTalvora::idle;
}

void MTalvoraPool::enqueue (MTalvora& cloud)
{
    int expected = MTalvora::idle;
    if (cloud.jobState.compare_exchange_strong (expected, MTalvora::queued))
    {
        cloud.calledOff.store (false);
        workers->addJob (&cloud, false);
        return;
    }
    // A cloud that became playable took its requests along to the render row.
    if (expected != MTalvora::current)
        cloud.renderRequests.fetch_add (1);
}

void MTalvoraPool::settleDroppedJob (MTalvora& cloud)
{
    // The worker drops a waiting job whose stop flag is set without running
    // it. Such a skipped render ends idle, never rendered. Only the scheduler
    // (under the lock) queues, so a queued job the worker no longer holds
    // either finished (and set its own state first) or was dropped.
    if (cloud.jobState.load() != MTalvora::queued || workers->contains (&cloud))
        return;
    int expected = MTalvora::queued;
    cloud.jobState.compare_exchange_strong (expected, MTalvora::idle);
}

//==============================================================================
void MTalvoraPool::run()
{
    while (! threadShouldExit())
    {
        scheduleRound();
        // Finished clouds are exchanged by the audio thread (swapRendered, once
        // per block), not here: the voice test reads voice state the audio
        // thread changes, and with a single thread exchanging, a note start
        // can never meet a half-done exchange and find no cloud.
        wait (roundWaitMs);
    }
}

void MTalvoraPool::scheduleRound()
{
    std::array<int, numKeys> order;
    std::lock_guard<std::mutex> lock (scheduleLock);
    takePendingRequest (order);
    for (int key : order)
    {
        if (threadShouldExit())
            return;

        auto* cloud = clouds[1][(size_t) key].load();
        if (cloud == nullptr)
            continue;

        settleDroppedJob (*cloud);
        if (cloud->renderRequests.load() < 1 || cloud->anyBlocksMissing())
            continue;

        // A queued render is queued again in recency order.
        // A render still not swapped in a round later (no audio runs, or a
        // voice still copies from the key) is stale: it is rendered again, so
        // the clouds keep up with the settings even while nothing plays.
        // A running render (also one the worker started just now) is left to
        // finish: waiting for it here would hold the lock that a cloud reset
        // waits for with the audio held silent. Once it is swapped in, the
        // swap carries its requests over to the other cloud, which renders
        // with the newest settings; otherwise the next round sees it again.
        const bool stale = cloud->jobState.load() == MTalvora::rendered;
        if (dequeue (*cloud, RunningRender::skip, stale ? Rendered::discard : Rendered::keep))
            enqueue (*cloud);
    }
}

void MTalvoraPool::stop()
{
    stopped.store (true);
    signalThreadShouldExit();
    notify();
    workers->removeAllJobs (true, 0);

    // Every wait of the scheduler is bounded and checks the exit flag, so it
    // leaves soon; it is never killed (a killed thread could hold the lock).
    while (! waitForThreadToExit (stopTimeoutMs))
        notify();

    waitForAll();

    // The workers leave too, however long a starved one takes: the thread
    // pool's own destructor would kill one that misses its 500 ms.
    if (! workersRetired)
    {
        workersRetired = true;
        retireWorkers (*workers);
    }
}

//==============================================================================
void MTalvoraPool::requestRender (bool continuousChange, int count) noexcept
{
    if (auto* observer = engine.testObserver.load())
        for (int i = 0; i < count; ++i)
            observer->renderRequested (continuousChange);

    if (! continuousChange)
    {
        requestEveryKey();
        return;
    }

    continuousRequests.fetch_add (count);
    pendingRequest.store (continuousRequest);
}

void MTalvoraPool::requestRenderAll() noexcept
{
    if (auto* observer = engine.testObserver.load())
        observer->renderAllRequested();
    requestEveryKey();
}

void MTalvoraPool::requestEveryKey() noexcept
{
    fullRequests.fetch_add (1);
    pendingRequest.store (everyKeyRequest);
}

void MTalvoraPool::takePendingRequest (std::array<int, numKeys>& order) noexcept
{
    // Between taking the request and marking the clouds nothing shows it:
    // the pool counts as busy meanwhile, so no one sees it settled too early.
    takingRequest.fetch_add (1);
    const int request = pendingRequest.exchange (noRequest);
    // The order is read after the request: every key played before the
    // request was made is in it at its place, so a change renders the keys
    // just played, not the ones that were recent when the round began.
    engine.getKeysByRecency (order);

    for (int i = 0; i < numKeys && request != noRequest; ++i)
    {
        auto* cloud = clouds[1][(size_t) order[(size_t) i]].load();
        if (cloud == nullptr)
            continue;

        if (request == everyKeyRequest || i < continuousKeys)
        {
            if (auto* hook = requestHook.load())
                hook->requestReaching (order[(size_t) i]);
            askToRender (order[(size_t) i], *cloud);
        }
        else
        {
            cloud->calledOff.store (true);
            cloud->renderRequests.store (0);
        }
    }
    takingRequest.fetch_sub (1);
}

void MTalvoraPool::askToRender (int key, MTalvora& cloud) noexcept
{
    // The audio thread may swap the cloud into the playable row meanwhile. The
    // swap claims the cloud's state before it carries its requests over, so a
    // request added before the claim travels with them. One added after it
    // would stay on the playable cloud: it is taken off there (requests on a
    // playable cloud mean nothing, and any number of them is one render) and
    // asked of the cloud that now renders, once the swap has put that one in
    // place, a few instructions later.
    for (auto* target = &cloud;;)
    {
        target->renderRequests.fetch_add (1);
        if (target->jobState.load() != MTalvora::current)
            return;
        target->renderRequests.store (0);

        auto* next = clouds[1][(size_t) key].load();
        while (next == target)
        {
            std::this_thread::yield();
            next = clouds[1][(size_t) key].load();
        }
        if (next == nullptr)
            return;
        target = next;
    }
}

//==============================================================================
bool MTalvoraPool::isVoiceCopying (int key) const noexcept
{
    return engine.getVoiceManager().isKeyCopyingCloud (key);
}

MTalvora* MTalvoraPool::getPlayable (int key) noexcept
{
    if (key < 0 || key >= numKeys)
        return nullptr;

    swapIfNoVoiceCopies (key);
    return clouds[0][(size_t) key].load();
}

void MTalvoraPool::swapRendered() noexcept
{
    for (int key = 0; key < numKeys; ++key)
        swapIfNoVoiceCopies (key);
}

void MTalvoraPool::swapIfNoVoiceCopies (int key) noexcept
{
    auto* next = clouds[1][(size_t) key].load();
    if (next != nullptr && next->jobState.load() == MTalvora::rendered
        && ! engine.getVoiceManager().isKeyReadingCloud (key))
        swap (key);
}

bool MTalvoraPool::swap (int key) noexcept
{
    if (key < 0 || key >= numKeys)
        return false;

    auto* next = clouds[1][(size_t) key].load();
    if (next == nullptr)
        return false;

    // Claiming the state makes the exchange happen once per render, and a
    // reset that discards the render at the same moment loses cleanly.
    int expected = MTalvora::rendered;
    if (! next->jobState.compare_exchange_strong (expected, MTalvora::current))
        return false;
    if (auto* observer = engine.testObserver.load())
        observer->renderClaimed (key);

    const int carried = next->renderRequests.exchange (0);
    auto* old = clouds[0][(size_t) key].exchange (next);
    clouds[1][(size_t) key].store (old);
    if (old != nullptr)
    {
        old->jobState.store (MTalvora::idle);
        // Requests made while the finished cloud rendered re-render the other one.
        if (carried >= 1)
            old->renderRequests.fetch_add (1);
    }
    swaps.fetch_add (1);
    return true;
}

//==============================================================================
MTalvora* MTalvoraPool::getCloud (int row, int key) const noexcept
{
    if (row < 0 || row > 1 || key < 0 || key >= numKeys)
        return nullptr;
    return clouds[(size_t) row][(size_t) key].load();
}

bool MTalvoraPool::isSettled() const noexcept
{
    if (pendingRequest.load() != noRequest || takingRequest.load() != 0)
        return false;
    for (int key = 0; key < numKeys; ++key)
        if (! isSettled (key))
            return false;
    return true;
}

bool MTalvoraPool::isSettled (int key) const noexcept
{
    if (! juce::isPositiveAndBelow (key, numKeys))
        return true;
    if ((pendingRequest.load() != noRequest || takingRequest.load() != 0) && getCloud (1, key) != nullptr)
        return false;

    ReaderScope reading (slotReaders);
    if (auto* cloud = clouds[1][(size_t) key].load())
    {
        // A rendered cloud with requests is rendered again at the next round.
        const int state = cloud->jobState.load();
        if (state == MTalvora::queued
            || ((state == MTalvora::idle || state == MTalvora::rendered) && cloud->renderRequests.load() >= 1))
            return false;
    }
    return true;
}

bool MTalvoraPool::isCurrent (int key) const noexcept
{
    if (! juce::isPositiveAndBelow (key, numKeys) || engine.getVoiceManager().isKeyReadingCloud (key))
        return true;

    ReaderScope reading (slotReaders);
    const auto* next = clouds[1][(size_t) key].load();
    const auto* taken = next != nullptr && next->jobState.load() == MTalvora::rendered ? next : clouds[0][(size_t) key].load();
    return taken == nullptr || taken->soundCount.load() == engine.getSoundCount();
}

size_t MTalvoraPool::getStoreBytes() const noexcept
{
    ReaderScope reading (slotReaders);
    size_t bytes = 0;
    for (auto& row : clouds)
        for (auto& slot : row)
            if (auto* cloud = slot.load())
                bytes += cloud->getNetwork().getMemoryBytes();
    return bytes;
}
}
