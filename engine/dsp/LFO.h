#pragma once

#include "engine/dsp/LfoSettings.h"
#include "engine/dsp/LfoWaveTables.h"
#include "engine/dsp/ombri/NoiseGenerators.h"

#include <cstdint>

namespace talvora
{
class SignalContext;

/** The low-frequency oscillator of a voice or a delay cloud. A 32-bit phase
    accumulator reads a 257-entry wave table (top 8 bits: entry, low 24 bits:
    interpolation fraction). Its rate follows Env-1 and Env-2 per sample; it can
    stay silent for the first blocks ("LFO Early") and fade in ("LFO Late").
    The two random waves draw from their own white-noise generator.

    Rendered by its owner's thread; allocates nothing. */
class LFO
{
public:
    /** Sine table, a 1 Hz step, the noise generator reset. */
    explicit LFO (const SignalContext* context = nullptr) noexcept;
    virtual ~LFO() = default;

    void setContext (const SignalContext* newContext) noexcept { context = newContext; }

    /** mode 0 (note start): all settings, then the silent blocks, the start
        phase, the fade-in and the table. mode 2 (update while sounding): only
        wave, rate and the two modulation depths. modes 1 and 3: all settings,
        running state kept. */
    void copyFrom (const LfoSettings& source, int mode) noexcept;

    /** modes 1 and 3 (taking over another LFO): the settings and the running
        state (phase, silent blocks, fade-in). modes 0 and 2 as above, from the
        other LFO's settings. */
    void copyFrom (const LFO& source, int mode) noexcept;

    /** 64 values, -1..1; env1 and env2 are this block's envelope values. */
    void render (float* out, const float* env1, const float* env2) noexcept;

    /** Moves on by one block exactly as render() would, without computing the
        values: for an LFO nobody reads now that may be read later. The
        envelope blocks are read only while a rate depth is not 0. */
    void skipBlock (const float* env1, const float* env2) noexcept;

    /** The random waves draw their values from the start again. */
    void restartRandom() noexcept { noise.reset(); }

    /** Sets up the fade-in: the output rises exponentially from 0 to full over ms. */
    void setLate (float ms) noexcept;

    const LfoSettings& getSettings() const noexcept { return settings; }
    uint32_t getPhase() const noexcept { return phase; }
    int32_t getIncrement() const noexcept { return increment; }
    int getEarlyBlocks() const noexcept { return earlyBlocks; }

    /** The phase step per sample for a rate: trunc (rate * 256 / sampleRate * 2^24),
        with the rate at least 0.1 Hz and the step capped below half the sample
        rate (the largest 32-bit step). */
    static int32_t incrementFor (float rateHz, double sampleRate) noexcept;

    /** The accumulator for a start phase in degrees (reduced to 0..360): phase 0
        starts three quarters into the table, where the sine is at -1. */
    static uint32_t startPhase (float degrees) noexcept;

private:
    void setWave (int wave) noexcept;
    void drawRandom() noexcept;

    // Copied record, in copy order.
    LfoSettings settings;
    uint32_t phase = 0;
    int earlyBlocks = 0;
    int fadeSamples = 0;
    float fadeValue = 1.075f;
    float fadeRate = 0.0f;

    int32_t increment = 0;
    float table[LfoWaveTables::size] {};
    ombri::White noise;
    const SignalContext* context = nullptr;
};
}
