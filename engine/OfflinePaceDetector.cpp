/*
 * Judges each block by the previous one: its audio length against the clock time up to this
 * block's start, less the plug-in's own waits. A second of fast audio turns offline on, and slower
 * blocks then spend a lead until it ends.
 */
#include "engine/OfflinePaceDetector.h"

#include <algorithm>

namespace talvora
{
void OfflinePaceDetector::prepare (double sampleRate) noexcept
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    offline = false;
    hasPrevious = false;
    previousWaitNs = 0;
    previousSamples = 0;
    lead = 0.0;
    startWindow();
}

void OfflinePaceDetector::startWindow() noexcept
{
    windowAudio = 0.0;
    windowWall = 0.0;
}

bool OfflinePaceDetector::blockStarts (std::int64_t nowNs, int numSamples) noexcept
{
    if (hasPrevious)
    {
        // The previous block's audio against the host's time from its start
        // to this one, less what the plug-in waited for itself.
        const double audio = (double) previousSamples / rate;
        const double wall = (double) std::max<std::int64_t> (0, nowNs - previousStartNs - previousWaitNs) * 1.0e-9;

        if (offline)
        {
            // Each block adds its audio minus twice its wall time, capped at maxLeadSeconds. For
            // example, 10 ms of audio in 1 ms adds 8 ms, but at real-time pace it removes 10 ms,
            // so a full 0.5 s lead lasts 0.5 s of real-time audio.
            lead = std::min (maxLeadSeconds, lead + audio - 2.0 * wall);
            if (lead <= 0.0)
            {
                offline = false;
                lead = 0.0;
                startWindow();
            }
        }
        else if (wall >= audio)
        {
            // A block at real-time pace: a fast run starts after it.
            startWindow();
        }
        else
        {
            windowAudio += audio;
            windowWall += wall;
            if (windowAudio >= windowSeconds)
            {
                // windowWall > 0 keeps a clock that never moved from counting as offline.
                offline = windowWall > 0.0 && windowWall < 0.25 * windowAudio;
                lead = offline ? maxLeadSeconds : 0.0;
                startWindow();
            }
        }
    }

    hasPrevious = true;
    previousStartNs = nowNs;
    previousWaitNs = 0;
    previousSamples = std::max (0, numSamples);
    return offline;
}

void OfflinePaceDetector::blockWaited (std::int64_t waitNs) noexcept
{
    previousWaitNs += std::max<std::int64_t> (0, waitNs);
}
}
