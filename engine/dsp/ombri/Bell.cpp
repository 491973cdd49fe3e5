#include "engine/dsp/ombri/Bell.h"

namespace talvora::ombri
{
void Bell::reset() noexcept
{
    Algo::reset();
    gain = 32767;
    offset = 0;
}

void Bell::setParam (int index, int16_t value) noexcept
{
    if (index == 0)
        gain = value;
    else if (index == 1)
        offset = wrap16 (2 * (int32_t) value - 32767);
}

int16_t Bell::next() noexcept
{
    // Summed and re-centred in unsigned arithmetic: the subtraction wraps by
    // design, which signed arithmetic would leave undefined.
    uint32_t sum = 0;
    for (int i = 0; i < 16; ++i)
        sum += (uint32_t) ((int32_t) draw() >> 4);

    const int32_t centred = (int32_t) (sum - 2147483647u) >> 16;
    const int32_t r = (gain * centred) >> 15;

    if (r > 0)
        return wrap16 (offset + (((32767 - offset) * r) >> 15));

    return wrap16 (offset + ((-((32768 + offset) * (-r))) >> 15));
}
}
