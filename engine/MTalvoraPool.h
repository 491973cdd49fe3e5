#pragma once

#include <array>
#include <atomic>
#include <memory>

namespace talvora
{
class MEngine;
class MTalvora;

/** Schedules the background renders of every key's delay cloud.

    The clouds and their render worker arrive with the delay-cloud synthesis;
    until then the pool only counts the requests it is given. */
class MTalvoraPool
{
public:
    explicit MTalvoraPool (MEngine& engine);
    ~MTalvoraPool();

    void setSampleRate (double rate);

    /** A continuous change (true) re-renders the most recent keys; false asks
        for every key. Safe on the audio and parameter threads. */
    void requestRender (bool continuous) noexcept;
    /** Re-renders every key's cloud, most recently played first. */
    void requestRenderAll() noexcept;
    /** Discards queued renders and resets every cloud to the current settings. */
    void resetAll();
    /** Stops the scheduler (bounded wait) before the engine shuts down. */
    void stop();

    /** The key's playable cloud, or null while the clouds are exchanged or when
        the key has none. Every key of the keyboard range has one. Audio thread. */
    MTalvora* getPlayable (int key) noexcept;

    /** Set while the clouds of some key are being exchanged. */
    std::atomic<bool> swapping { false };

    int getFullRenderRequestCount() const noexcept { return fullRequests.load(); }
    int getContinuousRenderRequestCount() const noexcept { return continuousRequests.load(); }

private:
    MEngine& engine;
    std::atomic<int> fullRequests { 0 };
    std::atomic<int> continuousRequests { 0 };
    std::array<std::unique_ptr<MTalvora>, 128> clouds;
};
}
