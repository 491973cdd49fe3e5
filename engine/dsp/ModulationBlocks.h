#pragma once

namespace talvora
{
/** The control blocks that modulate a voice's or a cloud's oscillators and
    filters for one 64-sample block: the LFO (-1..1), Env-1 normalised to 0..1
    (the playing voice's amplitude envelope, or a pre-rendered cloud's own
    buffer) and Env-2. A null pointer counts as a block of zeros. */
struct ModulationBlocks
{
    const float* lfo = nullptr;
    const float* env1 = nullptr;
    const float* env2 = nullptr;
};
}
