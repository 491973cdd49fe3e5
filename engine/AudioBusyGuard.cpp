#include "engine/AudioBusyGuard.h"

#include <chrono>
#include <thread>

namespace talvora
{
namespace
{
// Set while this thread is inside an audio block, so a reconfiguration that is
// (wrongly) started from the audio thread does not wait for itself.
thread_local int blocksEnteredOnThisThread = 0;
}

bool AudioBusyGuard::enterBlock() noexcept
{
    blocksInFlight.fetch_add (1);
    if (busyCount.load() != 0)
    {
        blocksInFlight.fetch_sub (1);
        return false;
    }
    ++blocksEnteredOnThisThread;
    return true;
}

void AudioBusyGuard::exitBlock() noexcept
{
    --blocksEnteredOnThisThread;
    blocksInFlight.fetch_sub (1);
}

void AudioBusyGuard::raise() noexcept
{
    busyCount.fetch_add (1);
    raises.fetch_add (1);

    if (blocksEnteredOnThisThread > 0)
        return;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (maxWaitMilliseconds);
    int spins = 0;
    while (blocksInFlight.load() != 0 && std::chrono::steady_clock::now() < deadline)
    {
        if (++spins < 64)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
}

void AudioBusyGuard::lower() noexcept
{
    busyCount.fetch_sub (1);
}
}
