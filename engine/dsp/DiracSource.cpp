/*
 * Plays the bound factory sample once, in 64-sample blocks, at double level.
 */
#include "engine/dsp/DiracSource.h"
#include "engine/dsp/FactorySamples.h"
#include "engine/dsp/VectorOps.h"

namespace talvora
{
void DiracSource::restart() noexcept
{
    position = 0;

    if (data != nullptr || samples == nullptr)
        return;

    if (const auto* first = samples->get (0); first != nullptr && first->getNumSamples() > 0)
    {
        data = first->getReadPointer (0);
        length = first->getNumSamples();
    }
}

void DiracSource::render (float* out) noexcept
{
    // For example, with a length of 200, the blocks start at 0 and 64, then 128 (which is below
    // 136). At 192 the output goes silent, so the last 8 samples are never played.
    if (data == nullptr || position >= length - blockSize)
    {
        VectorOps::fill (out, 0.0f);
        return;
    }

    VectorOps::copyScaled (out, data + position, 2.0f);
    position += blockSize;
}
}
