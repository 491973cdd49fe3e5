#pragma once

namespace talvora
{
/** One-cycle tables of the LFO waves: 256 entries plus entry 256, which closes
    the cycle for interpolation. */
namespace LfoWaveTables
{
    constexpr int size = 257;

    enum Wave { triangle = 0, sine, saw, square, exponential, threeStep, randomGlide, randomHold, numWaves };

    /** Writes one cycle of wave into table (size floats). The random waves
        start all 0 (the LFO rebuilds them at each draw), and so does any value
        outside 0..7, which therefore plays silence. */
    void build (int wave, float* table) noexcept;

    /** Builds the fixed tables now, so that no audio thread ever does it. */
    void prepare() noexcept;
}
}
