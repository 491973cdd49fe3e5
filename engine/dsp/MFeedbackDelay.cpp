#include "engine/dsp/MFeedbackDelay.h"

#include "engine/dsp/BlockStore.h"
#include "engine/dsp/CubicInterpolation.h"
#include "engine/dsp/VectorOps.h"

#include <algorithm>
#include <cmath>

namespace talvora
{
namespace
{
    constexpr float defaultTimeMs = 25.0f;
    /** Glide of the read speed toward its target and back. */
    constexpr float speedStep = 0.00050002337f;
    constexpr float speedDecay = 0.9995f;
}

float MFeedbackDelay::sanitizeTimeMs (float timeMs) noexcept
{
    return (std::isfinite (timeMs) && timeMs > 0.0f) ? timeMs : defaultTimeMs;
}

void MFeedbackDelay::reset()
{
    modulated = true;
    speedFactor = 1.0f;
    ratio = 1.0f;
    delayMs = 0.0f;
    drift = 0.0f;
    speedDeviation = 0.0f;
    offsetState = 0.0f;
    currentDelay = 0.0f;
    silentBlocks = 0;
}

void MFeedbackDelay::setDelayTime (float ms, bool keepCurrent, float noteHz)
{
    const double time = std::min ((double) sanitizeTimeMs (ms), (double) storeMs);
    double loopSamples = 0.0;

    if (std::isfinite (noteHz) && noteHz > 0.0f)
    {
        // Whole periods only, so the loop joins in phase with the note.
        const double period = (double) sampleRate / noteHz;
        loopSamples = std::trunc (time * sampleRate / 1000.0 / period) * period;
    }

    delayMs = (float) (loopSamples * 1000.0 / sampleRate);
    if (! keepCurrent)
        currentDelay = (float) loopSamples;
}

void MFeedbackDelay::setRatioForTime (float timeMs) noexcept
{
    ratio = delayMs / sanitizeTimeMs (timeMs);
}

void MFeedbackDelay::render (float* mono, const DelayModulationRatios& ratios) noexcept
{
    const float f = getDelaySamples();
    if (store == nullptr || ! store->hasSamples() || ! (f >= 1.0f))
        return;

    if (! std::isfinite (drift) || ! std::isfinite (speedDeviation))
        drift = speedDeviation = 0.0f;

    const int length = store->getLength();
    const int w = store->getWritePos();
    const double u = drift;
    float e = ratio * speedFactor;
    if (! std::isfinite (e) || e <= 0.0f)
        e = 1.0f;
    if (! std::isfinite (currentDelay) || currentDelay <= 0.0f)
        currentDelay = f;

    // While the loop is longer than its target the read head runs faster,
    // while shorter slower; past the target the speed glides back to normal.
    double t = 0.0;
    for (int k = 0; k < blockSize; ++k)
    {
        const double p = (double) w - f + u + t;
        float h = currentDelay * e / f;
        const float l = currentDelay / h;
        const double distance = (double) w - p;
        if ((h > 1.0f && l >= distance) || (h < 1.0f && l <= distance))
        {
            currentDelay = l;
            h = 1.0f;
        }
        speedDeviation = (h - 1.0f) * speedStep + speedDeviation * speedDecay;
        drift += speedDeviation;
        t += 1.0 + speedDeviation;
        // A whole position p reads ring[p - 1]; one ahead keeps the loop exactly f long.
        positions[k] = (float) (p + 1.0);
    }

    if (modulated && ratios.active)
    {
        computeOffsets (ratios, f);
        VectorOps::add (positions, offsets);
    }

    // Never past the newest sample, never beyond the oldest the cubic read can reach.
    VectorOps::copyClamped (positions, positions, (float) (w - length + 3), (float) (w - 1));

    store->fetchForCubicRead (positions);

    interpolateCubic (out, store->getSamples(), positions, length - 1);
    VectorOps::add (mono, out);
}

void MFeedbackDelay::copyStateFrom (const MFeedbackDelay& other, int mode) noexcept
{
    copyBaseFrom (other);
    speedFactor = other.speedFactor;
    ratio = mode == 1 ? 1.0f : other.ratio;
    drift = other.drift;
    currentDelay = other.currentDelay;
    speedDeviation = other.speedDeviation;
}
}
