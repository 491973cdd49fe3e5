/*
 * Renders the Env-1 amplitude envelope one sample at a time into blocks, stepping through attack,
 * decay, sustain and release. startStage works out each stage's sample count from the millisecond
 * settings and the per-sample rate that the ramps multiply by. render advances the stages, moving
 * on to decay and then sustain by itself, while release starts the last stage. Settings for a
 * sounding envelope arrive from another thread as relaxed atomics behind a release/acquire flag
 * and are taken at the start of each render, so a changed decay or release reshapes only the stage
 * that is running. Every value carries the offset internally; render takes it off and clamps the
 * block to 0..1.
 */
#include "engine/dsp/AdsrEnvelope.h"

#include "engine/dsp/ControlMath.h"
#include "engine/dsp/VectorOps.h"

#include <cmath>

namespace talvora
{
namespace
{
    // Added to every internal value so the multiplying ramps never start from zero or aim at it;
    // the output takes it off again.
    constexpr float offset = 0.001f;
    // Decay and release last at least 64 samples even at 0 ms, so the step to sustain or to
    // silence is never instant; a non-legato attack may be 0 samples.
    constexpr int minimumDecayOrRelease = 64;
    constexpr int minimumLegatoAttack = 16;

    // Clamps the times to 0..1e7 ms, the curve to 0..100 and sustain to -80..0 dB, passing clampOr
    // its last argument as the fallback; the sample rate goes through validSampleRate, and time2Ms
    // is copied unchanged.
    Env1Settings sanitised (const Env1Settings& s) noexcept
    {
        using ControlMath::clampOr;
        constexpr float maxMs = 1.0e7f;

        Env1Settings r = s;
        r.attackMs = clampOr (s.attackMs, 0.0f, maxMs, 0.0f);
        r.decayMs = clampOr (s.decayMs, 0.0f, maxMs, 0.0f);
        r.releaseMs = clampOr (s.releaseMs, 0.0f, maxMs, 0.0f);
        r.attackCurve = clampOr (s.attackCurve, 0.0f, 100.0f, 0.0f);
        r.sustainDb = clampOr (s.sustainDb, -80.0f, 0.0f, -80.0f);
        r.sampleRate = (float) ControlMath::validSampleRate (s.sampleRate);
        return r;
    }

    int atLeast (int v, int minimum) noexcept { return v < minimum ? minimum : v; }
}

void AdsrEnvelope::reset() noexcept
{
    // Drops any settings handed over earlier, so the next render does not apply them after the
    // reset.
    settingsChanged.store (0);
    stage = attack;
    attackSamples = decaySamples = releaseSamples = 0;
    level = 1.0f;
    sustainSmoothed = 0.0f;
    startDelay = 0;
    // With all three at the offset, the output is 0 until a stage starts.
    value = attackExp = attackLin = offset;
}

void AdsrEnvelope::setSettings (const Env1Settings& s) noexcept
{
    settings = sanitised (s);
}

void AdsrEnvelope::setPendingSettings (const Env1Settings& s) noexcept
{
    const auto r = std::memory_order_relaxed;
    pendingAttackMs.store (s.attackMs, r);
    pendingTime2Ms.store (s.time2Ms, r);
    pendingDecayMs.store (s.decayMs, r);
    pendingReleaseMs.store (s.releaseMs, r);
    pendingAttackCurve.store (s.attackCurve, r);
    pendingSustainDb.store (s.sustainDb, r);
    pendingSampleRate.store (s.sampleRate, r);
    // The flag is stored with release after the relaxed value stores; this pairs with the acquire
    // exchange in takePendingSettings, so the render thread sees every value written before the
    // flag.
    settingsChanged.store (1, std::memory_order_release);
}

void AdsrEnvelope::setLevel (float peak) noexcept
{
    // The peak is clamped to 0..1000; it also scales sustainLevel the next time the counts are
    // worked out.
    level = ControlMath::clampOr (peak, 0.0f, 1.0e3f, 0.0f);
}

void AdsrEnvelope::computeCounts (int minimumAttack) noexcept
{
    const double rate = settings.sampleRate;
    attackSamples = atLeast (ControlMath::msToSamples (rate, settings.attackMs), minimumAttack);
    decaySamples = atLeast (ControlMath::msToSamples (rate, settings.decayMs), minimumDecayOrRelease);
    releaseSamples = atLeast (ControlMath::msToSamples (rate, settings.releaseMs), minimumDecayOrRelease);
    // Sustain gain is 10^(dB/20) times the peak: -6 dB at level 1 gives about 0.501.
    sustainLevel = std::pow (10.0f, settings.sustainDb * 0.05f) * level;
}

void AdsrEnvelope::startStage (int newStage, bool legato) noexcept
{
    // Each stage start works out all three counts again from the current settings, which is where
    // a changed attack time first takes effect.
    computeCounts (legato ? minimumLegatoAttack : 0);

    switch (newStage)
    {
        case attack:
            // Legato ramps from wherever the envelope is now up to the peak over at least 16
            // samples, so a retrigger never jumps.
            if (legato)
            {
                attackRate = ControlMath::logRampRate (level + offset, value, attackSamples);
                attackIncrement = (level + offset - value) / (float) attackSamples;
            }
            else
            {
                // A 0-sample attack jumps straight to the peak; render then starts the decay at
                // its first undelayed sample.
                value = attackSamples > 0 ? offset : level + offset;
                attackRate = ControlMath::logRampRate (level + offset, offset, attackSamples);
                attackIncrement = attackSamples > 0 ? level / (float) attackSamples : 0.0f;
            }
            sustainSmoothed = sustainLevel;
            // Both ramps start at the current value, so their blend begins where the output
            // already is.
            attackExp = attackLin = value;
            break;

        case decay:
            // Decay and release aim from the current value, so a release during the attack falls
            // from wherever the attack had reached.
            decayRate = ControlMath::logRampRate (sustainLevel + offset, value, decaySamples);
            break;

        case releasing:
            releaseRate = ControlMath::logRampRate (offset, value, releaseSamples);
            break;

        default:
            break;
    }

    stage = newStage;
}

void AdsrEnvelope::release() noexcept
{
    startStage (releasing, false);
}

void AdsrEnvelope::takePendingSettings() noexcept
{
    // Without a raised flag there is nothing to take; the exchange also clears the flag, so each
    // hand-over is applied once.
    if (settingsChanged.exchange (0, std::memory_order_acquire) == 0)
        return;

    const auto r = std::memory_order_relaxed;
    Env1Settings p;
    p.attackMs = pendingAttackMs.load (r);
    p.time2Ms = pendingTime2Ms.load (r);
    p.decayMs = pendingDecayMs.load (r);
    p.releaseMs = pendingReleaseMs.load (r);
    p.attackCurve = pendingAttackCurve.load (r);
    p.sustainDb = pendingSustainDb.load (r);
    p.sampleRate = pendingSampleRate.load (r);
    p = sanitised (p);

    // Attack time and curve are only read when a stage starts.
    settings.attackMs = p.attackMs;
    settings.time2Ms = p.time2Ms;
    settings.attackCurve = p.attackCurve;
    settings.sampleRate = p.sampleRate;

    // pow is recomputed only for a real change; tiny float differences leave sustainLevel as it
    // is.
    if (std::abs (p.sustainDb - settings.sustainDb) >= 1.0e-5f)
    {
        settings.sustainDb = p.sustainDb;
        sustainLevel = std::pow (10.0f, settings.sustainDb * 0.05f) * level;
    }

    // The count and rate of a stage are worked out again only while it runs:
    // a stage that starts later works them out from the settings then.
    if (p.decayMs != settings.decayMs)
    {
        settings.decayMs = p.decayMs;
        // Only a running decay is reshaped: its count restarts with the full new time, starting
        // from the current value rather than from where the decay began.
        if (stage == decay)
        {
            decaySamples = atLeast (ControlMath::msToSamples (settings.sampleRate, settings.decayMs), minimumDecayOrRelease);
            decayRate = ControlMath::logRampRate (sustainLevel + offset, value, decaySamples);
        }
    }

    if (p.releaseMs != settings.releaseMs)
    {
        settings.releaseMs = p.releaseMs;
        if (stage == releasing)
        {
            releaseSamples = atLeast (ControlMath::msToSamples (settings.sampleRate, settings.releaseMs), minimumDecayOrRelease);
            releaseRate = ControlMath::logRampRate (offset, value, releaseSamples);
        }
    }
}

void AdsrEnvelope::render (float* out) noexcept
{
    takePendingSettings();

    // 0 gives a linear attack, 100 an exponential one, and 50 the average of the two ramps.
    const float curve = settings.attackCurve / 100.0f;

    for (int i = 0; i < VectorOps::blockSize; ++i)
    {
        switch (stage)
        {
            case attack:
                // While the start is delayed, value is held, so the output stays where it was (0
                // at a fresh start).
                if (startDelay > 0)
                {
                    --startDelay;
                }
                else if (attackSamples > 0)
                {
                    --attackSamples;
                    attackExp += attackExp * attackRate;
                    attackLin += attackIncrement;
                    value = (1.0f - curve) * attackLin + curve * attackExp;
                }
                else
                {
                    // Snaps to the exact peak before the decay, so rounding in the ramps does not
                    // carry into the decay's start.
                    value = level + offset;
                    startStage (decay, false);
                }
                break;

            case decay:
                if (decaySamples > 0)
                {
                    --decaySamples;
                    value += value * decayRate;
                }
                // Checked after the step, so the last decay sample passes into sustain at once.
                if (decaySamples <= 0)
                    stage = sustain;
                break;

            case sustain:
                // A one-pole smoother moving about 0.5% of the way each sample toward sustainLevel
                // plus the offset, so a changed sustain glides rather than steps.
                sustainSmoothed = (sustainLevel + offset) * 0.004999995f + sustainSmoothed * 0.995f;
                value = sustainSmoothed;
                break;

            case releasing:
                if (releaseSamples > 0)
                {
                    --releaseSamples;
                    // Once the count reaches 0, value stays put and isFinished reports true.
                    value += value * releaseRate;
                }
                break;

            default:
                break;
        }

        out[i] = value - offset;
    }

    // Clamped in place: a peak above 1 or a ramp overshoot ends up inside 0..1.
    VectorOps::copyClamped (out, out, 0.0f, 1.0f);
}
}
