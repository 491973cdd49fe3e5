/*
 * Three noise generators on the shared xorshift draw: white takes the signed top 16 bits of one
 * draw, pink refreshes sample-and-hold stages kept in a running sum, and brown adds scaled draws
 * to a walk clamped to 16 bits.
 */
#include "engine/dsp/ombri/NoiseGenerators.h"

namespace talvora::ombri
{
int16_t White::next() noexcept
{
    return (int16_t) signedTop16 (draw());
}

//==============================================================================
int16_t Pink::next() noexcept
{
    static constexpr int32_t thresholds[5] = { 22347, 27917, 29523, 29942, 30007 };
    static constexpr int32_t gains[5] = { 14055, 12759, 10733, 12273, 15716 };

    // r is the draw's top 15 bits, 0..32767; a stage refreshes when r is under its threshold, so a
    // larger threshold means more frequent refreshes.
    const auto r = (int32_t) (draw() >> 17);
    const int32_t v = signedTop16 (draw());

    // Each stage is tested on its own, so a small r refreshes several.
    for (int k = 0; k < 5; ++k)
        if (r < thresholds[k])
        {
            sum -= stages[k];
            stages[k] = v * gains[k];
            sum += stages[k];
        }

    return (int16_t) (sum >> 16);
}

//==============================================================================
void Brown::reset() noexcept
{
    Algo::reset();
    walk = 0;
    step = 255;
}

void Brown::setParam (int index, int16_t value) noexcept
{
    if (index == 0)
        step = value;
}

int16_t Brown::next() noexcept
{
    const int32_t v = signedTop16 (draw());
    walk += (step * v) >> 15;
    walk = walk < -32768 ? -32768 : (walk > 32767 ? 32767 : walk);
    return (int16_t) walk;
}
}
