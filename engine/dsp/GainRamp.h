#pragma once

namespace talvora
{
/** A linear gain that moves to a new target over a set time, counted in whole
    64-sample blocks, and lands exactly on the target.

    Invariant: while remainingBlocks > 0, remainingSamples = 64 * remainingBlocks
    and current + increment * remainingSamples equals target up to rounding.

    Owned by one object and used by the thread that renders it. The owner writes
    samplesPerMs when the sample rate changes and rampMs for another ramp length. */
struct GainRamp
{
    GainRamp() = default;
    explicit GainRamp (float initialGain) noexcept
        : current (initialGain), target (initialGain) {}

    /** Starts a ramp toward gain, or jumps there when immediate or rampMs <= 0.
        Gains at or below 0.0001 (and non-finite ones) become exactly 0. A ramp
        already under way keeps its remaining block count: a moving target never
        lengthens a ramp. */
    void setTarget (float gain, bool immediate);

    /** Applies the gain to 64 samples of each channel in place and advances the
        ramp by one block. Does nothing when channels is null. */
    void process (float** channels, int numChannels);

    /** The same as process for exactly two channels. */
    void processStereo (float** channels);

    /** One block; while ramping the gain steps every four samples (samples 1-4
        share one gain, 5-8 the next, ...), ending the block 64 increments on. */
    void processMono (float* samples);

    bool isRamping() const noexcept { return remainingBlocks > 0; }

    float samplesPerMs = 44.1f;
    float current = 1.0f;
    float target = 1.0f;
    float increment = 0.0f;
    int remainingSamples = 0;
    int remainingBlocks = 0;
    float rampMs = 100.0f;

private:
    static void applyConstant (float* samples, float gain);
    void finishBlock() noexcept;
};
}
