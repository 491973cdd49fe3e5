#pragma once

namespace talvora
{
/** A filter's cutoff for one block, built in the note domain (semitones above
    8.1758 Hz) so that modulation moves it musically, then smoothed and turned
    into Hz for the ladder. */
class CutoffBuffer
{
public:
    static constexpr int blockSize = 64;
    static constexpr float minHz = 16.0f;
    static constexpr float maxHz = 22050.0f;

    /** Every value = the note of cutoffHz. A stored cutoff outside 16..22050 Hz
        (or NaN) is clamped first. */
    void start (float cutoffHz) noexcept;

    /** Adds (lfo + 1) / 2 * 127 * percent / 100: an LFO opens the filter upwards. */
    void addLfo (const float* lfo, float percent) noexcept;

    /** Adds block * 127 * percent / 100 (Env-1, Env-2). */
    void addEnvelope (const float* block, float percent) noexcept;

    /** Adds amount * percent / 100 semitones to every value (velocity, key tracking). */
    void addScaled (float amount, float percent) noexcept;

    /** Smooths the notes with a one-pole of the given coefficient, restarting
        the smoother from the first value when restart is set (and clearing it),
        then converts to Hz clamped to 16..22050. */
    void finish (float& smoothingState, bool& restart, float coefficient) noexcept;

    const float* get() const noexcept { return values; }

    /** Depths within this of 0 are skipped. */
    static constexpr float minDepth = 1.0e-5f;

private:
    float values[blockSize] = {};
    float work[blockSize] = {};
};
}
