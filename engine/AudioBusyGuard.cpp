#include "engine/AudioBusyGuard.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace talvora
{
namespace
{
// Set while this thread is inside an audio block, so a reconfiguration that is
// (wrongly) started from the audio thread does not wait for itself.
thread_local int blocksEnteredOnThisThread = 0;
// Raises made inside a block on this thread: they take no turn.
thread_local int raisesInsideBlock = 0;

void pause (int& spins)
{
    if (++spins < 64)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for (std::chrono::microseconds (200));
}
}

bool AudioBusyGuard::enterBlock (bool offline, bool fadeOut) noexcept
{
    for (int spins = 0;; pause (spins))
    {
        blocksInFlight.fetch_add (1);
        blocksEntered.fetch_add (1);
        const bool busyNow = busyCount.load() != 0;
        // While a reconfiguration waits for it, an output that still sounds
        // fades out: that block runs (nothing has changed yet).
        if (! busyNow || ! outputSilent.load())
        {
            fadingOut = busyNow || fadeOut;
            ++blocksEnteredOnThisThread;
            return true;
        }
        blocksInFlight.fetch_sub (1);
        fadeGain = 0.0f;
        if (! offline)
            return false;
    }
}

void AudioBusyGuard::fadeBlock (float* const* channels, int numChannels, int numSamples) noexcept
{
    const float target = fadingOut ? 0.0f : 1.0f;
    if (fadeGain != target || target != 1.0f)
    {
        const float step = 1.0f / (float) (fadeSamples.load() > 0 ? fadeSamples.load() : 1);
        for (int i = 0; i < numSamples; ++i)
        {
            fadeGain = target > fadeGain ? (fadeGain + step < target ? fadeGain + step : target)
                                         : (fadeGain - step > target ? fadeGain - step : target);
            for (int ch = 0; ch < numChannels; ++ch)
                if (channels[ch] != nullptr)
                    channels[ch][i] *= fadeGain;
        }
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        const float last = ch < numChannels && channels[ch] != nullptr && numSamples > 0 ? channels[ch][numSamples - 1] : 0.0f;
        lastSamples[ch] = std::isfinite (last) ? last : 0.0f;
    }
}

void AudioBusyGuard::silenceBlock (float* const* channels, int numChannels, int numSamples) noexcept
{
    const int length = std::min (numSamples, std::max (1, fadeSamples.load()));
    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (channels[ch] == nullptr)
            continue;
        const float from = ch < 2 ? lastSamples[ch] : 0.0f;
        for (int i = 0; i < numSamples; ++i)
            channels[ch][i] = i < length ? from * (float) (length - 1 - i) / (float) length : 0.0f;
    }
    lastSamples[0] = lastSamples[1] = 0.0f;
}

void AudioBusyGuard::exitBlock (bool silent) noexcept
{
    outputSilent.store (silent || fadeGain <= 0.0f);
    --blocksEnteredOnThisThread;
    blocksInFlight.fetch_sub (1);
}

void AudioBusyGuard::takeTurn() noexcept
{
    turn.lock();
}

void AudioBusyGuard::giveTurn() noexcept
{
    turn.unlock();
}

void AudioBusyGuard::raise() noexcept
{
    if (blocksEnteredOnThisThread > 0)
    {
        ++raisesInsideBlock;
        busyCount.fetch_add (1);
        raises.fetch_add (1);
        return;
    }

    takeTurn();
    busyCount.fetch_add (1);
    raises.fetch_add (1);
    if (busyDepth++ == 0)
        waitForSilence();
}

void AudioBusyGuard::waitForSilence() noexcept
{
    using Clock = std::chrono::steady_clock;
    const auto fadeDeadline = Clock::now() + std::chrono::milliseconds (maxFadeWaitMilliseconds);

    // A fade given up before, with no block since, is not waited for again:
    // the audio has stopped, and the first block that comes is silent.
    bool awaitFade = blocksEntered.load() != fadeGivenUpAt;
    for (int spins = 0;; pause (spins))
    {
        const auto now = Clock::now();
        if (awaitFade && ! outputSilent.load() && now >= fadeDeadline)
        {
            awaitFade = false;
            fadeGivenUpAt = blocksEntered.load();
        }
        if (blocksInFlight.load() == 0 && (! awaitFade || outputSilent.load()))
        {
            // From here on every block that enters is silent (a fade given up
            // included), so none can run beside the reconfiguration. A block
            // that entered before this store is waited for, and stored again.
            outputSilent.store (true);
            if (blocksInFlight.load() == 0)
                return;
        }
    }
}

void AudioBusyGuard::lower() noexcept
{
    if (raisesInsideBlock > 0 && blocksEnteredOnThisThread > 0)
    {
        --raisesInsideBlock;
        busyCount.fetch_sub (1);
        return;
    }

    --busyDepth;
    busyCount.fetch_sub (1);
    giveTurn();
}

void AudioBusyGuard::setFadeSamples (int samples) noexcept
{
    fadeSamples.store (samples > 0 ? samples : 1);
}
}
