#pragma once

#include "engine/dsp/ModulationBlocks.h"

namespace talvora
{
/** What modulates the delay times of a cloud for one block: the control
    blocks (LFO -1..1, Env-1 and Env-2 0..1; null counts as zeros) and the three
    depths in percent ("Talv-Mod LFO", the Env-1 depth, "Talv-Mod Env-2").
    Depth 100 with its modulator at 1 bends a delay by one semitone. */
struct DelayModulation
{
    ModulationBlocks blocks;
    float lfoDepth = 0.0f;
    float env1Depth = 0.0f;
    float env2Depth = 0.0f;
};

/** The read-speed factors of one block, worked out once per network render
    from a DelayModulation: at every eighth sample j the modulation x (in
    semitones) gives r = 2^(x / 12) for odd delays and 1 / r for even ones.
    A delay of D samples is shortened by D - D / r. */
struct DelayModulationRatios
{
    /** False when the depths sum to within 1e-5 of 0: no delay is modulated. */
    bool active = false;
    /** inverse[side][j] = 1 / r for side 0 (even index) and 1 (odd index, and the feedback loop). */
    float inverse[2][8] {};

    /** Largest modulation magnitude in semitones; beyond it the ratio would not
        stay finite, and the read position is limited to the ring anyway. */
    static constexpr float maxSemitones = 48.0f;

    static DelayModulationRatios from (const DelayModulation& modulation) noexcept;
};
}
