#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace talvora
{
class MEngine;
class MTalvora;

/** Keeps two delay clouds for every key of the keyboard range and renders
    them in the background.

    Row 0 holds the playable cloud voices copy at note start; row 1 the cloud
    being (re)rendered. The scheduler thread "TalvoraPool" queues render jobs
    on a one-worker thread pool, most recently played keys first. A finished
    cloud is exchanged in by the audio thread only, at most once (its state
    is claimed with a compare-exchange), and only while no voice on that key
    still copies blocks from the playable cloud.

    Threads: the message thread creates, resets and waits; the audio and
    parameter threads ask for renders (lock-free, allocation-free); the audio
    thread swaps and reads row 0; the scheduler and the worker render. The
    scheduler and the message thread share one mutex, never the audio thread. */
class MTalvoraPool : private juce::Thread
{
public:
    static constexpr int numKeys = 128;
    /** The most recently played keys that go on re-rendering while a control moves. */
    static constexpr int continuousKeys = 3;
    /** The scheduler's wait between two rounds. */
    static constexpr int roundWaitMs = 100;
    /** Poll period while waiting for a running render to leave the worker. */
    static constexpr int dequeuePollMs = 10;
    /** Bounded wait for the scheduler to exit at shut-down. */
    static constexpr int stopTimeoutMs = 500;

    explicit MTalvoraPool (MEngine& engine);
    ~MTalvoraPool() override;

    //==========================================================================
    // Message thread
    /** New clouds for every key of the current keyboard range (after waiting
        for every render); row 0 current, row 1 idle. */
    void createTalvoras();
    /** Waits for queued and running renders, then resets every cloud to the
        engine's current settings without rendering; a playable cloud that a
        voice still copies from is left as it is. Call with the engine busy.
        playable false: the playable clouds are left alone (notes may start
        from them meanwhile), so the engine need not be busy. */
    void resetAll (bool playable = true);
    /** Sets every cloud's "Talv-Active" flag (after waiting for every render). */
    void setActive (bool on);
    /** Call inside a RenderHold (the worker must be drained). */
    void setSampleRate (double rate);
    /** Takes every queued cloud out of the worker (a running render is told
        to stop and waited for); rendered clouds not yet swapped in are
        discarded. Each render so called off is asked for again. */
    void waitForAll();
    /** Stops the scheduler and interrupts the worker; never kills a thread.
        The pool renders nothing afterwards. */
    void stop();

    /** Keeps the scheduler from queueing renders while it lives, after taking
        every queued or running render out of the worker (finished ones are
        kept): what the clouds read can be rebuilt meanwhile. */
    class RenderHold
    {
    public:
        explicit RenderHold (MTalvoraPool& pool);
        RenderHold (const RenderHold&) = delete;
        RenderHold& operator= (const RenderHold&) = delete;

    private:
        std::unique_lock<std::mutex> lock;
    };

    //==========================================================================
    // Any thread (audio, parameter, message): no lock, no allocation, a few
    // atomic stores. The scheduler carries the request out at its next round
    // (before it queues renders), so requests made between two rounds cost
    // one pass over the keys together; the one made last decides.
    /** true: only the most recently played keys re-render, renders of every
        other key are called off; false: every key re-renders. count
        continuous changes made together (a block's host values) cost one
        request and count as that many. */
    void requestRender (bool continuousChange, int count = 1) noexcept;
    void requestRenderAll() noexcept;
    /** Starts the scheduler's next round now rather than after its wait. */
    void wakeScheduler() noexcept { notify(); }

    //==========================================================================
    // Audio thread
    /** The key's playable cloud; a rendered cloud is swapped in first when no
        voice on the key still copies. Null outside the keyboard range. */
    MTalvora* getPlayable (int key) noexcept;
    /** Once per block: swaps in every rendered cloud whose key has no voice
        still copying blocks from the playable cloud. */
    void swapRendered() noexcept;
    /** Exchanges the key's rendered cloud in; false when it has none. */
    bool swap (int key) noexcept;

    //==========================================================================
    // Inspection (any thread)
    MTalvora* getCloud (int row, int key) const noexcept;
    /** Nothing queued, running or asked for; a rendered cloud waiting to be
        swapped in counts as done unless it was asked for again since. */
    bool isSettled() const noexcept;
    /** The same for one key's cloud (true outside the keyboard range): an
        offline render that plays a few keys waits for those alone. */
    bool isSettled (int key) const noexcept;
    /** Offline: false when a note starting now on the key would take a cloud
        rendered from an older sound than the engine's current one, and a
        render of the key could still reach it (no voice reads the key). */
    bool isCurrent (int key) const noexcept;
    /** Bytes of every pool cloud's delay stores. */
    size_t getStoreBytes() const noexcept;

    /** Tests only (null in the product): told on the scheduler thread when a
        request is about to reach a key's rendering cloud. */
    struct RequestHook
    {
        virtual ~RequestHook() = default;
        virtual void requestReaching (int key) = 0;
    };
    std::atomic<RequestHook*> requestHook { nullptr };

    int getFullRenderRequestCount() const noexcept { return fullRequests.load(); }
    int getContinuousRenderRequestCount() const noexcept { return continuousRequests.load(); }
    int getSwapCount() const noexcept { return swaps.load(); }

private:
    void run() override;
    void scheduleRound();
    /** The recent keys' requests (queued again) and the stop flags of all others. */
    void enqueue (MTalvora& cloud);
    /** What dequeue does with a render the worker is running. */
    enum class RunningRender
    {
        interrupt, ///< tell it to stop and wait until it has left the worker
        skip       ///< leave it running and give up at once (answers false)
    };
    /** What dequeue does with a render that has finished but is not swapped in. */
    enum class Rendered { keep, discard };

    /** Takes the cloud out of the worker and makes it idle. True when the
        cloud is idle now. */
    bool dequeue (MTalvora& cloud, RunningRender running, Rendered rendered);
    void waitForAllLocked (bool discardRendered);
    /** The key's render-row cloud, once no exchange is under way on it (under
        the scheduler's lock, with the worker drained). */
    MTalvora* settledRenderingCloud (int key) const noexcept;
    /** A queued cloud the worker dropped unrun (its stop flag was set) is idle. */
    void settleDroppedJob (MTalvora& cloud);
    bool isVoiceCopying (int key) const noexcept;
    /** Exchanges the key's rendered cloud in unless a voice still copies from the playable one. */
    void swapIfNoVoiceCopies (int key) noexcept;
    void deleteClouds();

    /** Counts the lock-free readers of the cloud slots, so createTalvoras can
        wait for them before it deletes a cloud. */
    struct ReaderScope
    {
        explicit ReaderScope (std::atomic<int>& c) noexcept : count (c) { count.fetch_add (1); }
        ~ReaderScope() { count.fetch_sub (1); }
        std::atomic<int>& count;
    };

    /** A full re-render request, whichever call asked for it. */
    void requestEveryKey() noexcept;

    /** The request the scheduler carries out next. A continuous change after a
        full request leaves the other keys' requests called off, as it would
        have done on its own; a full request after a continuous change asks
        for every key anyway: so the last request stands for all of them. */
    enum PendingRequest
    {
        noRequest,
        continuousRequest,
        everyKeyRequest
    };
    /** Scheduler, under the lock: the waiting request, applied in the order
        of the keys by recency (most recent first), read into order after the
        request is taken. */
    void takePendingRequest (std::array<int, numKeys>& order) noexcept;
    /** Scheduler: one more request for the key's rendering cloud (cloud, as
        read from the rendering row), also when the audio thread swaps it in. */
    void askToRender (int key, MTalvora& cloud) noexcept;

    MEngine& engine;
    std::array<std::array<std::atomic<MTalvora*>, numKeys>, 2> clouds {};
    std::unique_ptr<juce::ThreadPool> workers;
    /** Between the scheduler and the message thread: queueing against reset. */
    std::mutex scheduleLock;
    mutable std::atomic<int> slotReaders { 0 };
    std::atomic<bool> stopped { false };
    /** Message thread, in stop(): the workers have left for good. */
    bool workersRetired = false;
    std::atomic<int> pendingRequest { noRequest };
    /** Non-zero while the scheduler turns a taken request into the clouds' own. */
    std::atomic<int> takingRequest { 0 };
    std::atomic<int> fullRequests { 0 };
    std::atomic<int> continuousRequests { 0 };
    std::atomic<int> swaps { 0 };

    JUCE_DECLARE_NON_COPYABLE (MTalvoraPool)
};
}
