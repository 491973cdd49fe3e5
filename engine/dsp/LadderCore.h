#pragma once

#include "engine/dsp/FilterTypes.h"

namespace talvora
{
/** Zero-delay-feedback four-pole ladder: four trapezoidal one-poles in series
    with a resonance loop around them, solved without a unit delay, and a soft
    saturator on the loop input. The output mixes the saturated input and the
    four pole outputs by one of 18 mode rows (low-, band-, high-pass, notch).

    Plain copyable state; the cutoff arrives per block as a buffer of Hz. */
class LadderCore
{
public:
    static constexpr int blockSize = 64;
    static constexpr int coefficientInterval = 8;
    static constexpr float maxResonance = 1.1f;
    /** pi * cutoff / sampleRate is kept below this (about 0.48 of the rate). */
    static constexpr float maxWarpedCutoff = 1.50845f;

    LadderCore() noexcept;

    /** Per-note reset: clears the four pole states. Rate, mode and
        coefficients stay as they are. */
    void reset() noexcept;

    void setSampleRate (float rate) noexcept;
    float getSampleRate() const noexcept { return sampleRate; }

    /** Loads the mode's taps and clears the states, unless the mode is
        unchanged. A mode outside 0..17 is stored but keeps the previous taps. */
    void setMode (int mode) noexcept;
    int getMode() const noexcept { return mode; }

    /** 0..1.1 (k = 4 * resonance; the loop self-oscillates from 1.0). Other
        values are clamped, NaN counts as 0. */
    void setResonance (float resonance) noexcept;
    float getResonance() const noexcept { return resonance; }

    void setCoefficients (float cutoffHz, float resonance) noexcept;
    float tick (float input) noexcept;

    /** Filters 64 samples in place; the coefficients follow cutoffHz every
        eighth sample. */
    void processBlock (float* samples, const float* cutoffHz) noexcept;

    /** processBlock of two cores over their own channels at one cutoff,
        sample by sample side by side, so the two serial chains overlap. */
    static void processPair (LadderCore& first, float* firstSamples,
                             LadderCore& second, float* secondSamples, const float* cutoffHz) noexcept;

    /** Most cores processLanes filters side by side. */
    static constexpr int maxLanes = 8;

    /** processBlock of up to maxLanes cores at once, each over its own
        channel at its own cutoff buffer, in the very operations of tick() per
        core: the serial chains of several voices overlap their latencies.
        Fewer than one core does nothing. */
    static void processLanes (LadderCore* const* cores, float* const* samples,
                              const float* const* cutoffHz, int count) noexcept;

    /** Takes another core's pole states (a cloud taking over a running one). */
    void copyStatesFrom (const LadderCore& other) noexcept;

private:
    struct LaneKernel;

    static float saturate (float v) noexcept { return v * (v * v + 27.0f) / (9.0f * v * v + 27.0f); }

    float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
    float resonance = 0.0f;
    float g = 0.0f, G = 0.0f, G2 = 0.0f;
    float feedback = 0.0f, inputScale = 1.0f;
    float sampleRate = 44100.0f;
    float tapIn = 0.0f, tap1 = 0.0f, tap2 = 0.0f, tap3 = 0.0f, tap4 = 1.0f;
    float inputBoost = 1.0f;
    int mode = FilterTypes::defaultType;
};
}
