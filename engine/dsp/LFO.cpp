/*
 * Runs the LFO sample by sample. The top byte of a 32-bit phase picks a table entry, and the low
 * 24 bits interpolate toward the next entry. The step is recomputed each sample from the rate plus
 * the two envelope depths. copyFrom loads the settings and, at note start, derives the silent
 * blocks, start phase, fade and table from them. render and skipBlock then advance the same state
 * in the same way, so a skipped LFO resumes where render would be. The random waves rewrite the
 * table from the noise generator while the phase is in entry 0.
 */
#include "engine/dsp/LFO.h"

#include "engine/dsp/ControlMath.h"
#include "engine/dsp/SignalContext.h"
#include "engine/dsp/VectorOps.h"

#include <cmath>
#include <limits>

namespace talvora
{
namespace
{
    // The fade carries fadeValue from this offset up to 1 + offset, and the offset is subtracted
    // again as gain. The exponential therefore never starts from zero, while the gain still rises
    // from 0 to 1.
    constexpr float fadeOffset = 0.075f;
    constexpr float minimumRate = 0.1f;
    constexpr double stepsPerCycle = 256.0 * 16777216.0; // 2^32

    bool isRandom (int wave) noexcept
    {
        return wave == LfoWaveTables::randomGlide || wave == LfoWaveTables::randomHold;
    }
}

LFO::LFO (const SignalContext* ctx) noexcept
    : context (ctx)
{
    LfoWaveTables::prepare();
    LfoWaveTables::build (LfoWaveTables::sine, table);
    increment = incrementFor (1.0f, sampleRateOf (context));
    noise.reset();
}

int32_t LFO::incrementFor (float rateHz, double sampleRate) noexcept
{
    const double rate = rateHz >= minimumRate ? rateHz : minimumRate; // a NaN gives the minimum too
    // At 1 Hz and 48000 Hz the step is 2^32 / 48000 = 89478.48, truncated to 89478; negative rates
    // also use the 0.1 Hz minimum.
    const double step = rate / sampleRate * stepsPerCycle;
    constexpr double largest = (double) std::numeric_limits<int32_t>::max();
    // Steps of 2^31 or more are held at the largest int32, just under half a cycle per sample.
    return step < largest ? (int32_t) step : std::numeric_limits<int32_t>::max();
}

uint32_t LFO::startPhase (float degrees) noexcept
{
    double d = std::isfinite (degrees) ? std::fmod ((double) degrees, 360.0) : 0.0;
    if (d < 0.0)
        d += 360.0;

    // 90 degrees gives entry 64, and 64 + 192 = 256 wraps to 0 through the mask, so the sine
    // starts at 0 and rising. -90 degrees is first turned into 270.
    const auto entry = (uint32_t) (int) (d / 360.0 * 256.0);
    return ((entry + 192u) & 0xffu) << 24;
}

void LFO::setWave (int wave) noexcept
{
    settings.wave = wave;
    LfoWaveTables::build (wave, table);
}

void LFO::setLate (float ms) noexcept
{
    const int n = ControlMath::truncToCount ((double) ms * sampleRateOf (context) / 1000.0);

    if (n < 1)
    {
        fadeSamples = 0;
        fadeValue = 1.0f + fadeOffset;
        fadeRate = 0.0f;
    }
    else
    {
        fadeSamples = n;
        fadeValue = fadeOffset;
        fadeRate = ControlMath::logRampRate (1.0f + fadeOffset, fadeOffset, n);
    }
}

void LFO::copyFrom (const LfoSettings& source, int mode) noexcept
{
    switch (mode)
    {
        case 0:
            // The settings are copied first because the silent blocks, start phase, fade and table
            // below are all derived from them.
            settings = source;
            earlyBlocks = earlySilentBlocks (context, settings.earlyPercent);
            phase = startPhase (settings.phaseDegrees);
            setLate (settings.lateMs);
            setWave (settings.wave);
            break;

        case 1:
        case 3:
        {
            const int oldWave = settings.wave;
            settings = source;
            // The table is rebuilt only when the wave changes, so a running random wave keeps its
            // current values.
            if (source.wave != oldWave)
                setWave (source.wave);
            break;
        }

        case 2:
            if (source.wave != settings.wave)
                setWave (source.wave);
            settings.rateHz = source.rateHz;
            settings.env1Depth = source.env1Depth;
            settings.env2Depth = source.env2Depth;
            break;

        default:
            break;
    }
}

void LFO::copyFrom (const LFO& source, int mode) noexcept
{
    if (&source == this)
        return;

    if (mode != 1 && mode != 3)
        return copyFrom (source.settings, mode);

    if (source.settings.wave != settings.wave)
        setWave (source.settings.wave);

    // increment is not copied, because render and skipBlock recompute it before its first use.
    settings = source.settings;
    phase = source.phase;
    earlyBlocks = source.earlyBlocks;
    fadeSamples = source.fadeSamples;
    fadeValue = source.fadeValue;
    fadeRate = source.fadeRate;
}

void LFO::drawRandom() noexcept
{
    float n = (float) noise.next() * (1.0f / 32768.0f);
    n = n < -1.0f ? -1.0f : (n > 1.0f ? 1.0f : n);

    if (settings.wave == LfoWaveTables::randomHold)
    {
        for (float& entry : table)
            entry = n;
        return;
    }

    // Glide: a straight line from where the last one ended to the new value.
    const float step = (n - table[256]) / 256.0f;
    // Entry 256 ends at the new value, so the next draw starts its line where this one ended and
    // the glide stays continuous.
    float v = table[256];
    for (float& entry : table)
    {
        entry = v;
        v += step;
    }
}

void LFO::skipBlock (const float* env1, const float* env2) noexcept
{
    if (earlyBlocks >= 1)
    {
        --earlyBlocks;
        return;
    }

    const double sampleRate = sampleRateOf (context);
    const bool random = isRandom (settings.wave);
    // Without rate depths the envelopes add exact zeros (they are finite), so
    // every sample has the same step.
    const bool steadyRate = settings.env1Depth == 0.0f && settings.env2Depth == 0.0f;
    if (steadyRate)
        increment = incrementFor (0.0f * settings.env1Depth + settings.rateHz + 0.0f * settings.env2Depth, sampleRate);

    if (steadyRate && ! random)
    {
        // Unsigned multiplication wraps modulo 2^32, so one product equals 64 separate additions.
        phase += (uint32_t) increment * (uint32_t) VectorOps::blockSize;
    }
    else
    {
        // Random waves need this sample loop even at a steady rate, because a draw depends on the
        // phase being in entry 0.
        for (int i = 0; i < VectorOps::blockSize; ++i)
        {
            if (! steadyRate)
                increment = incrementFor (env1[i] * settings.env1Depth + settings.rateHz + env2[i] * settings.env2Depth, sampleRate);
            if (random && (phase >> 24) == 0)
                drawRandom();
            phase += (uint32_t) increment;
        }
    }

    for (int i = 0; i < VectorOps::blockSize && fadeSamples >= 1; ++i)
    {
        --fadeSamples;
        fadeValue *= 1.0f + fadeRate;
    }
}

void LFO::render (float* out, const float* env1, const float* env2) noexcept
{
    if (earlyBlocks >= 1)
    {
        --earlyBlocks;
        VectorOps::fill (out, 0.0f);
        return;
    }

    const double sampleRate = sampleRateOf (context);
    const bool random = isRandom (settings.wave);

    for (int i = 0; i < VectorOps::blockSize; ++i)
    {
        const float rate = env1[i] * settings.env1Depth + settings.rateHz + env2[i] * settings.env2Depth;
        increment = incrementFor (rate, sampleRate);

        // index runs 0..255, and index + 1 can reach 256, the table's closing entry. For example,
        // phase 0x80800000 gives index 128 and f = 0.5.
        const uint32_t index = phase >> 24;
        if (random && index == 0)
            drawRandom();

        const float f = (float) (phase & 0xffffffu) * (1.0f / 16777216.0f);
        float v = (1.0f - f) * table[index] + f * table[index + 1];

        phase += (uint32_t) increment;

        if (fadeSamples >= 1)
        {
            const float gain = fadeValue - fadeOffset;
            v *= gain < 0.0f ? 0.0f : (gain > 1.0f ? 1.0f : gain);
            --fadeSamples;
            fadeValue *= 1.0f + fadeRate;
        }

        out[i] = v;
    }
}
}
