/*
 * Turns one block's delay modulation into per-block read-speed factors. Each depth and each
 * control sample that is not finite counts as 0. The weighted sum is taken at every eighth sample,
 * clamped to ±48 semitones and turned into a ratio pair.
 */
#include "engine/dsp/DelayModulation.h"

#include <algorithm>
#include <cmath>

namespace talvora
{
namespace
{
    float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

    float valueAt (const float* block, int i) noexcept
    {
        // A null block and any non-finite sample both read as 0.
        return block != nullptr ? finiteOrZero (block[i]) : 0.0f;
    }
}

DelayModulationRatios DelayModulationRatios::from (const DelayModulation& modulation) noexcept
{
    DelayModulationRatios ratios;
    const float lfoDepth = finiteOrZero (modulation.lfoDepth);
    const float env1Depth = finiteOrZero (modulation.env1Depth);
    const float env2Depth = finiteOrZero (modulation.env2Depth);

    // When the depths cancel, the ratios stay at their zeroed defaults and no delay is modulated.
    ratios.active = std::abs (env1Depth + lfoDepth + env2Depth) > 1.0e-5f;
    if (! ratios.active)
        return ratios;

    const auto& blocks = modulation.blocks;
    for (int j = 0; j < 8; ++j)
    {
        // Samples 0, 8, …, 56 of the 64-sample block.
        const int i = 8 * j;
        float x = (valueAt (blocks.env1, i) * env1Depth + valueAt (blocks.lfo, i) * lfoDepth
                   + valueAt (blocks.env2, i) * env2Depth) / 100.0f;
        // Finite products can still sum to infinity, so the sum is checked again. Example: Env-1
        // at 1 with depth 100 gives x = 1, so inverse[1] ≈ 0.944 and inverse[0] ≈ 1.059.
        x = std::clamp (finiteOrZero (x), -maxSemitones, maxSemitones);

        // Odd delays read r = 2^(x/12) times faster, even ones 1/r.
        ratios.inverse[1][j] = std::exp2 (-x / 12.0f);
        ratios.inverse[0][j] = std::exp2 (x / 12.0f);
    }
    return ratios;
}
}
