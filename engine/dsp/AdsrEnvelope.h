#pragma once

#include "engine/dsp/EnvelopeSettings.h"

#include <atomic>

namespace talvora
{
/** Env-1: the amplitude envelope of a voice (and of a cloud without a voice,
    and of the engine's envelope preview). Attack (a blend of a linear and an
    exponential ramp), exponential decay to a smoothed sustain, exponential
    release. Rendered per sample into 64-value blocks in 0..1.

    Values carry an offset of +0.001 internally so the exponential segments
    never meet 0; it is taken off at the output.

    Rendered by the owner's thread. setPendingSettings may be called from any
    one other thread: the values are stored first, then the flag is raised. */
class AdsrEnvelope
{
public:
    enum Stage { attack = 0, decay = 2, sustain = 3, releasing = 4 };

    AdsrEnvelope() noexcept { reset(); }

    /** Clears the pending flag; stage 0, all counts 0, level 1, no start delay,
        values at rest (output 0). */
    void reset() noexcept;

    /** Takes a settings record at once (owner's thread, before a stage starts).
        Out-of-range values are clamped. */
    void setSettings (const Env1Settings& settings) noexcept;

    /** Hands over settings for a sounding envelope: decay, release and sustain
        are taken at the next render, attack time and curve at the next start. */
    void setPendingSettings (const Env1Settings& settings) noexcept;

    /** Peak level (the voice's velocity gain), 1 by default. */
    void setLevel (float peak) noexcept;
    float getLevel() const noexcept { return level; }

    /** Samples to hold at the start of the attack (a note starting inside a block). */
    void setStartDelay (int samples) noexcept { startDelay = samples > 0 ? samples : 0; }

    /** 0 starts a note (legato: from the current value, at least 16 samples),
        2 starts the decay, 4 the release. */
    void startStage (int stage, bool legato) noexcept;

    /** Starts the release from the current value (note-off). */
    void release() noexcept;

    /** 64 values in 0..1. */
    void render (float* out) noexcept;

    int getStage() const noexcept { return stage; }
    int getReleaseSamples() const noexcept { return releaseSamples; }
    /** The release has run out: the voice may stop. */
    bool isFinished() const noexcept { return stage == releasing && releaseSamples == 0; }
    const Env1Settings& getSettings() const noexcept { return settings; }

private:
    void computeCounts (int minimumAttack) noexcept;
    void takePendingSettings() noexcept;

    int stage = attack;
    int attackSamples = 0, decaySamples = 0, releaseSamples = 0;
    float sustainLevel = 0.0f;
    float attackRate = 0.0f, attackIncrement = 0.0f, decayRate = 0.0f, releaseRate = 0.0f;
    float value = 0.001f;
    float attackExp = 0.001f, attackLin = 0.001f;
    Env1Settings settings;
    float level = 1.0f;
    float sustainSmoothed = 0.0f;
    int startDelay = 0;

    std::atomic<int> settingsChanged { 0 };
    std::atomic<float> pendingAttackMs { 0.0f }, pendingTime2Ms { 50.0f }, pendingDecayMs { 500.0f },
        pendingReleaseMs { 1000.0f }, pendingAttackCurve { 0.0f }, pendingSustainDb { -6.0f },
        pendingSampleRate { 44100.0f };
};
}
