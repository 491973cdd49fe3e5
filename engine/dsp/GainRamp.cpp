/*
 * Applies a linear gain to 64-sample blocks, either constant or stepping toward a target over a
 * whole number of blocks. setTarget sets the increment from the current gain and the blocks left;
 * each process call multiplies one block and then calls finishBlock, which counts down and snaps
 * current onto target at the last block.
 */
#include "engine/dsp/GainRamp.h"

#include "engine/dsp/VectorOps.h"

#include <cmath>
#include <limits>

namespace talvora
{
namespace
{
    constexpr int n = VectorOps::blockSize;

    /** Whole blocks of a ramp of ms milliseconds: the sample count rounded to
        the nearest integer (ties to even), divided by 64, at least 1. */
    int rampBlocks (float rampMs, float samplesPerMs)
    {
        // Example: 100 ms at 44.1 samples per ms is 4410 samples, which divides down to 68 blocks.
        const double samples = (double) (rampMs * samplesPerMs);
        // The largest multiple of 64 that fits an int caps the count, so the cast below cannot
        // overflow.
        const double maxSamples = (double) (std::numeric_limits<int>::max() / n) * n;

        // Zero, negative and NaN lengths all give one block.
        if (! (samples > 0.0))
            return 1;

        const double rounded = std::nearbyint (samples < maxSamples ? samples : maxSamples);
        const int blocks = (int) rounded / n;
        return blocks < 1 ? 1 : blocks;
    }
}

void GainRamp::setTarget (float gain, bool immediate)
{
    // The negated test also turns NaN into 0.
    if (! (gain > 0.0001f) || ! std::isfinite (gain))
        gain = 0.0f;

    if (immediate || ! (rampMs > 0.0f))
    {
        current = target = gain;
        increment = 0.0f;
        remainingSamples = 0;
        remainingBlocks = 0;
        return;
    }

    target = gain;

    if (std::abs (gain - current) <= 1.0e-7f)
    {
        current = gain;
        increment = 0.0f;
        remainingSamples = 0;
        remainingBlocks = 0;
        return;
    }

    // Only a ramp from rest gets a fresh length; a ramp under way spreads the new distance over
    // the blocks it has left.
    if (remainingBlocks == 0)
        remainingBlocks = rampBlocks (rampMs, samplesPerMs);

    remainingSamples = n * remainingBlocks;
    // Example: current 1, target 0.5 and 68 blocks give 4352 samples and an increment of -0.5 /
    // 4352.
    increment = (gain - current) / (float) remainingSamples;
}

void GainRamp::applyConstant (float* samples, float gain)
{
    if (samples == nullptr || std::abs (gain - 1.0f) <= 1.0e-5f)
        return;

    if (std::abs (gain) <= 1.0e-5f)
        VectorOps::fill (samples, 0.0f);
    else
        VectorOps::scale (samples, gain);
}

void GainRamp::finishBlock() noexcept
{
    remainingSamples -= n;
    remainingBlocks -= 1;

    // Setting current to target removes the drift of adding increment sample by sample.
    if (remainingBlocks <= 0)
    {
        remainingBlocks = 0;
        remainingSamples = 0;
        increment = 0.0f;
        current = target;
    }
}

void GainRamp::process (float** channels, int numChannels)
{
    if (channels == nullptr)
        return;

    if (remainingBlocks < 1)
    {
        for (int c = 0; c < numChannels; ++c)
            applyConstant (channels[c], current);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        for (int c = 0; c < numChannels; ++c)
            if (channels[c] != nullptr)
                channels[c][i] *= current;

        current += increment;
    }

    finishBlock();
}

void GainRamp::processStereo (float** channels)
{
    if (channels == nullptr)
        return;

    if (remainingBlocks < 1 || channels[0] == nullptr || channels[1] == nullptr)
        return process (channels, 2);

    float* left = channels[0];
    float* right = channels[1];

    for (int i = 0; i < n; ++i)
    {
        left[i] *= current;
        right[i] *= current;
        current += increment;
    }

    finishBlock();
}

void GainRamp::processMono (float* samples)
{
    if (samples == nullptr)
        return;

    if (remainingBlocks < 1)
        return applyConstant (samples, current);

    // Trace: gains[0] keeps the start gain, indices 1-4 share the next, and so on to 61-63;
    // sixteen steps of 4 * increment move current the same 64 increments that process does.
    const float step = 4.0f * increment;

    // The gains first (the only serial part), then one vector multiply.
    float gains[n];
    gains[0] = current;
    current += step;

    for (int i = 1; i < n; i += 4)
    {
        gains[i] = current;
        gains[i + 1] = current;
        gains[i + 2] = current;

        // The last group (61-63) has three entries, so the block ends without a seventeenth step.
        if (i + 3 < n)
        {
            gains[i + 3] = current;
            current += step;
        }
    }

    VectorOps::multiply (samples, gains);
    finishBlock();
}
}
