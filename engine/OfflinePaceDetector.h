#pragma once

#include <cstdint>

namespace talvora
{
/** Tells from the pace of a host's blocks whether it renders offline, for a
    host that cannot say so itself (a VST2 host answering "unknown" to the
    process-level question; Ardour 7 does during an export, where it calls
    about 40 times faster than real time after about 2 s of stopped blocks).

    Offline is entered only when an unbroken run of at least one second of
    audio came in less than a quarter of its duration, with no block at
    real-time pace in it: a real-time host cannot do that, and one that
    renders ahead would have to race a whole second ahead. It is left when the host no longer keeps
    ahead of twice real time: a lead, which only a fast host builds, pays
    for every second at real-time pace, so a real-time host falls back within
    half a second of audio while a short stall of an export does not end it.
    The time the plug-in itself spent waiting for the offline render is not
    counted against the host. A clock that does not move is no evidence.

    Audio thread only; no allocation. Times are in nanoseconds of a clock the
    owner reads (a steady clock in the plug-in, a scripted one in tests). */
class OfflinePaceDetector
{
public:
    /** Forgets the history: the next blocks are judged afresh as real time. */
    void prepare (double sampleRate) noexcept;

    /** A block of numSamples starts at nowNs; returns whether it is rendered offline. */
    bool blockStarts (std::int64_t nowNs, int numSamples) noexcept;

    /** The block that started last spent waitNs waiting for the offline
        render (a cloud, a reconfiguration): not the host's pace. */
    void blockWaited (std::int64_t waitNs) noexcept;

    bool isOffline() const noexcept { return offline; }

    /** Audio that must come in a quarter of its duration before offline is believed. */
    static constexpr double windowSeconds = 1.0;
    /** The lead over twice real time an offline host may build; a real-time host spends it in as long. */
    static constexpr double maxLeadSeconds = 0.5;

private:
    void startWindow() noexcept;

    double rate = 48000.0;
    bool offline = false;
    bool hasPrevious = false;
    std::int64_t previousStartNs = 0;
    std::int64_t previousWaitNs = 0;
    int previousSamples = 0;
    double windowAudio = 0.0;
    double windowWall = 0.0;
    double lead = 0.0;
};
}
