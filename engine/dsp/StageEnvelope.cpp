/*
 * Runs Env-2 one sample at a time over three values: a multiplicatively rising one, a mirrored
 * falling one and a straight line. Each value is stepped toward the current stage's level, and the
 * stage's curve blends them. prepare turns the settings into per-stage sample counts and rates,
 * chaining each stage from the previous one's level. advance consumes these counts and snaps to
 * each level as a stage ends. render and skipBlock step identically, so a skipped envelope stays
 * in step with a rendered one.
 */
#include "engine/dsp/StageEnvelope.h"

#include "engine/dsp/ControlMath.h"
#include "engine/dsp/SignalContext.h"
#include "engine/dsp/VectorOps.h"

namespace talvora
{
namespace
{
    // Keeps the multiplied values away from zero so that a ramp starting at level 0 can still
    // grow; every output subtracts it again.
    constexpr float offset = 0.001f;
    constexpr int lastStage = StageEnvelope::numStages - 1;
}

StageEnvelope::StageEnvelope (const SignalContext* ctx) noexcept
    : context (ctx)
{
    restart();
    prepare (false);
}

void StageEnvelope::restart() noexcept
{
    // The rising and linear values start at output 0, and the falling value stands on 1, which
    // also reads as output 0.
    downValue = 1.0f + offset;
    upValue = linearValue = offset;
    currentStage = 0;
}

void StageEnvelope::prepare (bool withEarly) noexcept
{
    using ControlMath::clampOr;

    if (withEarly)
        earlyBlocks = earlySilentBlocks (context, settings.earlyPercent);

    const double sampleRate = sampleRateOf (context);

    for (int k = 0; k < numStages; ++k)
    {
        const auto& stage = settings.stages[k];
        rates[k].samples = ControlMath::msToSamples (sampleRate, clampOr (stage.timeMs, 0.0f, 1.0e7f, 0.0f));
        rates[k].targetLevel = clampOr (stage.levelPercent, 0.0f, 100.0f, 0.0f) / 100.0f;
    }

    // A zero-length first stage starts on its own level, so the rate chain below begins there and
    // not at the old value.
    if (rates[0].samples == 0)
        landOnStage (0);

    // Each stage ramps from the previous stage's level, and the first from where the value stands
    // now. Example: level 100 % over 1000 samples from 0 gives a linear step of 0.001.
    float s = upValue > offset ? upValue : offset;
    for (auto& r : rates)
    {
        const float o = r.targetLevel + offset;
        r.upRate = ControlMath::logRampRate (o, s, r.samples);
        r.linearIncrement = r.samples > 0 ? (o - s) / (float) r.samples : 0.0f;
        s = o;
    }

    float m = downValue > offset ? downValue : offset;
    for (auto& r : rates)
    {
        // The falling value mirrors the level, so its output 1 - (down - offset) reaches the same
        // targets along the opposite bend.
        const float o = 1.0f - r.targetLevel + offset;
        r.downRate = ControlMath::logRampRate (o, m, r.samples);
        m = o;
    }
}

void StageEnvelope::landOnStage (int stage) noexcept
{
    const float target = rates[stage].targetLevel;
    upValue = linearValue = target + offset;
    downValue = 1.0f - target + offset;
}

float StageEnvelope::currentOutput() const noexcept
{
    // Past the last stage all three values stand on its level; its curve
    // keeps the output there.
    const int curveStage = currentStage < lastStage ? currentStage : lastStage;
    const float c = ControlMath::clampOr (settings.stages[curveStage].curvePercent, -100.0f, 100.0f, 0.0f) / 100.0f;

    float out;
    if (c > 0.0f)
    {
        out = (upValue - offset) * c + (1.0f - c) * (linearValue - offset);
    }
    else
    {
        const float k = -c;
        out = (1.0f - k) * (linearValue - offset) + k * (1.0f - (downValue - offset));
    }

    return out < 0.0f ? 0.0f : (out > 1.0f ? 1.0f : out);
}

void StageEnvelope::advance() noexcept
{
    // Zero-length stages are passed within one sample. With repeat on and
    // every stage empty that would never end, so a sample restarts at most once.
    bool restarted = false;

    for (;;)
    {
        if (currentStage > lastStage)
        {
            // Without repeat the envelope stays past the last stage and holds its level.
            if (! settings.repeat || restarted)
                return;

            restart();
            prepare (false);
            restarted = true;
            continue;
        }

        auto& r = rates[currentStage];
        if (r.samples > 0)
        {
            downValue *= 1.0f + r.downRate;
            upValue *= 1.0f + r.upRate;
            linearValue += r.linearIncrement;
            --r.samples;
            return;
        }

        // A finished stage snaps to its exact level, which drops the ramps' rounding drift, and
        // the next stage steps in the same sample.
        landOnStage (currentStage);
        ++currentStage;
    }
}

void StageEnvelope::render (float* out) noexcept
{
    VectorOps::fill (out, 0.0f);

    // An early-silent block stays all zero, is not centred, and leaves the envelope where it is.
    if (earlyBlocks > 0)
    {
        --earlyBlocks;
        return;
    }

    for (int i = 0; i < VectorOps::blockSize; ++i)
    {
        if (startDelaySamples > 0)
        {
            --startDelaySamples;
            continue;
        }

        out[i] = currentOutput();
        advance();
    }

    if (settings.centered)
        VectorOps::addScalar (out, -0.5f);
}

void StageEnvelope::skipBlock() noexcept
{
    if (earlyBlocks > 0)
    {
        --earlyBlocks;
        return;
    }

    // The start delay is used up first, just as render spends those samples on zeros.
    const int delayed = startDelaySamples < VectorOps::blockSize ? startDelaySamples : VectorOps::blockSize;
    startDelaySamples -= delayed;

    for (int i = delayed; i < VectorOps::blockSize;)
    {
        if (currentStage > lastStage && ! settings.repeat)
            return;   // holding the last level: nothing moves any more

        auto& r = rates[currentStage <= lastStage ? currentStage : lastStage];
        if (currentStage <= lastStage && r.samples > 0)
        {
            // The same steps advance() takes, a stage's run at a time.
            const int steps = r.samples < VectorOps::blockSize - i ? r.samples : VectorOps::blockSize - i;
            for (int k = 0; k < steps; ++k)
            {
                downValue *= 1.0f + r.downRate;
                upValue *= 1.0f + r.upRate;
                linearValue += r.linearIncrement;
            }
            r.samples -= steps;
            i += steps;
        }
        else
        {
            advance();
            ++i;
        }
    }
}

void StageEnvelope::copyFrom (const StageEnvelope& source, int mode) noexcept
{
    if (&source == this)
        return;

    // Mode 2 leaves the rates and running state untouched, so the new stages take effect only at
    // the next prepare.
    if (mode == 2)
    {
        for (int k = 0; k < numStages; ++k)
            settings.stages[k] = source.settings.stages[k];
        return;
    }

    if (mode < 0 || mode > 3)
        return;

    settings = source.settings;
    for (int k = 0; k < numStages; ++k)
        rates[k] = source.rates[k];
    upValue = source.upValue;
    downValue = source.downValue;
    linearValue = source.linearValue;
    currentStage = source.currentStage;
    earlyBlocks = source.earlyBlocks;

    // Only mode 0 restarts and recomputes the rates, with the early blocks counted from this
    // envelope's own context.
    if (mode == 0)
    {
        restart();
        prepare (true);
    }
}

void StageEnvelope::copyFrom (const Env2Settings& source, int mode) noexcept
{
    if (mode == 2)
    {
        for (int k = 0; k < numStages; ++k)
            settings.stages[k] = source.stages[k];
        return;
    }

    if (mode < 0 || mode > 3)
        return;

    // Modes 1 and 3 keep this envelope's current rates and running state.
    settings = source;

    if (mode == 0)
    {
        restart();
        prepare (true);
    }
}
}
