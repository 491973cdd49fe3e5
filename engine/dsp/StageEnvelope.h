#pragma once

#include "engine/dsp/EnvelopeSettings.h"

namespace talvora
{
class SignalContext;

/** Env-2: a five-stage envelope. Each stage moves to its level over its time
    along a curve that blends a straight line with an exponential; the envelope
    can repeat, start early (silent blocks while the cloud's render catches up)
    and be centred around zero. Every voice and every delay cloud owns a copy.

    The settings, the per-stage rates and the running state form one record
    that copyFrom copies; the context and the start delay belong to the owner
    and are never copied. */
class StageEnvelope
{
public:
    static constexpr int numStages = Env2Settings::numStages;

    /** Starts with the default settings, restarted and ready to render. */
    explicit StageEnvelope (const SignalContext* context = nullptr) noexcept;

    void setContext (const SignalContext* newContext) noexcept { context = newContext; }

    /** Recomputes the stage rates from the settings and the sample rate; with
        withEarly also the silent blocks before the first stage. */
    void prepare (bool withEarly) noexcept;

    /** 64 values in 0..1, or -0.5..0.5 when centred. */
    void render (float* out) noexcept;

    /** Moves on by one block exactly as render() would, without computing the
        values: for an envelope nobody reads now that may be read later. */
    void skipBlock() noexcept;

    /** mode 0: copy everything and restart (note start); 1 and 3: copy
        everything, running state included; 2: the five stage settings only. */
    void copyFrom (const StageEnvelope& source, int mode) noexcept;

    /** The same modes from a settings record: 0 copies and restarts, 1 and 3
        copy all settings, 2 only the five stages. */
    void copyFrom (const Env2Settings& source, int mode) noexcept;

    /** Samples to output 0 before the envelope runs (a note starting inside a block). */
    void setStartDelay (int samples) noexcept { startDelaySamples = samples > 0 ? samples : 0; }

    /** Drops the remaining silent blocks (the editor's preview ignores them). */
    void clearEarlyDelay() noexcept { earlyBlocks = 0; }

    int getEarlyBlocks() const noexcept { return earlyBlocks; }
    /** 0..4 while running, 5 once past the last stage. */
    int getCurrentStage() const noexcept { return currentStage; }
    const Env2Settings& getSettings() const noexcept { return settings; }

private:
    struct StageRates
    {
        int samples = 0;
        float upRate = 0.0f, downRate = 0.0f, linearIncrement = 0.0f, targetLevel = 0.0f;
    };

    void restart() noexcept;
    void landOnStage (int stage) noexcept;
    void advance() noexcept;
    float currentOutput() const noexcept;

    // The copied record.
    Env2Settings settings;
    StageRates rates[numStages];
    float upValue = 0.001f, downValue = 1.001f, linearValue = 0.001f;
    int currentStage = 0;
    int earlyBlocks = 0;

    // Owner fields.
    const SignalContext* context = nullptr;
    int startDelaySamples = 0;
};
}
