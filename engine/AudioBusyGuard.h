#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace talvora
{
/** The hand-over between the threads that reconfigure voices and clouds (the
    message thread, a host thread loading a state, an offline render) and the
    audio thread, which must never see them half-changed.

    Reconfigurations take turns: one runs at a time, whichever thread asks, and
    one started inside another on the same thread joins it. The audio thread
    announces each block before it checks the busy count, and a reconfiguration
    raises the count and then waits until no block is in flight. With
    sequentially consistent atomics one of the two always sees the other, so no
    block can be past the check while a reconfiguration runs.

    The output never steps into the silence: while a reconfiguration waits,
    blocks go on running and fade the output out over a few milliseconds, and
    the reconfiguration starts once the output is silent; the first block after
    it fades back in. In real time the audio thread never blocks or waits; an
    offline render waits for a reconfiguration instead of rendering silence. */
class AudioBusyGuard
{
public:
    /** Audio thread: true when the block may run; then call fadeBlock() on its
        output and exitBlock(). offline: a block that finds a reconfiguration
        under way waits for its end instead of being silent. fadeOut: the
        block fades out although no reconfiguration waits (one that the
        offline render is about to carry out itself). */
    bool enterBlock (bool offline = false, bool fadeOut = false) noexcept;
    /** Audio thread, inside a block: fades the output out while a
        reconfiguration waits, and in again after one. */
    void fadeBlock (float* const* channels, int numChannels, int numSamples) noexcept;
    /** Audio thread, a block that may not run: silent, reached from the
        output's last samples within this block rather than in one step (a
        reconfiguration that gave up waiting for the fade out runs now). */
    void silenceBlock (float* const* channels, int numChannels, int numSamples) noexcept;
    /** outputSilent: the block's output (faded) ended silent. */
    void exitBlock (bool outputSilent = false) noexcept;
    /** Audio thread: the fade out has reached silence. */
    bool isFadedOut() const noexcept { return fadeGain <= 0.0f; }

    /** Takes this thread's turn (waiting for a reconfiguration on another
        thread), raises the busy count and waits for the running block and the
        fade out. */
    void raise() noexcept;
    void lower() noexcept;

    /** The turn alone, without silencing the audio: for a reconfiguration that
        may find nothing to change. */
    void takeTurn() noexcept;
    void giveTurn() noexcept;

    /** The fade's length, from the sample rate (any thread before playing). */
    void setFadeSamples (int samples) noexcept;

    bool isBusy() const noexcept { return busyCount.load() > 0; }
    /** How often the busy count was raised (for diagnostics and tests). */
    int getRaiseCount() const noexcept { return raises.load(); }

    /** The longest time raise() waits for the fade out: when no block comes
        (the host stopped calling), the reconfiguration goes ahead after it.
        A block already in flight is always waited for, however long a busy
        machine keeps its thread from running: a block never waits for
        another thread, so it always ends, and nothing may change under it. */
    static constexpr int maxFadeWaitMilliseconds = 100;

private:
    void waitForSilence() noexcept;

    std::atomic<int> busyCount { 0 };
    std::atomic<int> blocksInFlight { 0 };
    std::atomic<int> raises { 0 };

    std::recursive_mutex turn;
    /** Under the turn: busy raises the turn's holder has open, and the block
        count at which the last fade out was given up (no block came). */
    int busyDepth = 0;
    std::uint64_t fadeGivenUpAt = ~std::uint64_t (0);

    std::atomic<std::uint64_t> blocksEntered { 0 };
    std::atomic<bool> outputSilent { true };
    std::atomic<int> fadeSamples { 240 };
    // Audio thread only.
    bool fadingOut = false;
    float fadeGain = 1.0f;
    /** The last output sample of the first two channels, where a silent block starts. */
    float lastSamples[2] = {};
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

/** Holds the reconfiguration turn for the lifetime of the object. */
class ScopedTurn
{
public:
    explicit ScopedTurn (AudioBusyGuard& g) noexcept : guard (g) { guard.takeTurn(); }
    ~ScopedTurn() { guard.giveTurn(); }
    ScopedTurn (const ScopedTurn&) = delete;
    ScopedTurn& operator= (const ScopedTurn&) = delete;

private:
    AudioBusyGuard& guard;
};
}
