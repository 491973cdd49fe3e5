/*
 * Two float chaotic maps turned into 16-bit samples: each next() steps the map state once, shrinks
 * a negative output by the asymmetry factor, then scales by 32767 and keeps the low 16 bits, so
 * outputs beyond +-1 wrap. reset() restores the draw state and map constants but leaves asymmetry
 * as last set.
 */
#include "engine/dsp/ombri/ChaoticMaps.h"

namespace talvora::ombri
{
namespace
{
    /** A map value as a sample: its 32-bit truncation times 32767, low 16 bits. */
    int16_t toSample (float v) noexcept
    {
        return wrap16 (truncToInt32 (v * 32767.0f));
    }

    float asymmetryOf (int16_t value) noexcept
    {
        // Parameter 32767 gives about 2.0 and -32768 about -2.0; asymmetry 1 turns a negative
        // output into 0.
        return (float) value / 16383.5f;
    }
}

void Cube::reset() noexcept
{
    Algo::reset();
    k = 3.8f;
    value = 0.8f;
}

void Cube::setParam (int index, int16_t v) noexcept
{
    if (index == 0)
        k = (float) v * 0.000024411755729850156f + 3.2f;
    else if (index == 1)
        asymmetry = asymmetryOf (v);
}

int16_t Cube::next() noexcept
{
    value = k * (value * value * value) + (1.0f - k) * value;

    float result = value;
    if (result < 0.0f)
        result -= result * asymmetry;

    return toSample (result);
}

//==============================================================================
void Henon::reset() noexcept
{
    Algo::reset();
    a = 1.4f;
    b = 0.3f;
    previous = current = 0.0f;
}

void Henon::setParam (int index, int16_t v) noexcept
{
    const float scaled = (float) v / 32767.0f * 0.4f;

    if (index == 0)
        a = 1.0f + scaled;
    else if (index == 1)
        b = scaled;
    else if (index == 2)
        asymmetry = asymmetryOf (v);
}

int16_t Henon::next() noexcept
{
    float n = 1.0f - a * (current * current) + b * previous;
    // The negated test also catches NaN, so an escaping or undefined value restarts the map at 0.
    if (! (n >= -1.5f && n <= 1.5f))
        n = 0.0f;

    previous = current;
    current = n;

    if (n < 0.0f)
        n -= n * asymmetry;

    return toSample (n);
}
}
