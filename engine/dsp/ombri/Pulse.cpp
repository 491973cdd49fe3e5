/*
 * Random clicks from the shared draw: the density table, built once as a function-local static,
 * turns parameter 0 into a threshold that a full 32-bit draw must fall below to start a click.
 * While a click runs, next() holds its level and adds 1024 to counter each sample until counter
 * reaches length, then returns to restLevel; at rest a sample costs one draw, a starting click
 * three.
 */
#include "engine/dsp/ombri/Pulse.h"

#include <cmath>

namespace talvora::ombri
{
namespace
{
    /** The density curve is fixed only at these points; between them the
        table is interpolated log-linearly (a straight line in log probability),
        and rounded. Entries 0..12 are all 1. */
    struct Anchor { int index; double value; };
    constexpr Anchor anchors[] = {
        { 12, 1.0 }, { 128, 68.0 }, { 256, 509.0 }, { 512, 5219.0 }, { 768, 22518.0 }, { 1023, 65295.0 }
    };

    std::array<uint16_t, Pulse::densitySize> buildDensityTable()
    {
        std::array<uint16_t, Pulse::densitySize> table {};

        for (int i = 0; i <= anchors[0].index; ++i)
            table[(size_t) i] = 1;

        for (size_t a = 1; a < std::size (anchors); ++a)
        {
            const auto& from = anchors[a - 1];
            const auto& to = anchors[a];
            const double logFrom = std::log (from.value), logTo = std::log (to.value);

            for (int i = from.index + 1; i <= to.index; ++i)
            {
                const double t = (double) (i - from.index) / (double) (to.index - from.index);
                // Example: i = 70, halfway between anchors 12 and 128, gives t = 0.5 and the
                // geometric mean sqrt(1 * 68) = 8.25, rounded to 8.
                table[(size_t) i] = (uint16_t) std::lround (std::exp (logFrom + t * (logTo - logFrom)));
            }
        }
        return table;
    }
}

const std::array<uint16_t, Pulse::densitySize>& Pulse::densityTable() noexcept
{
    static const auto table = buildDensityTable();
    return table;
}

Pulse::Pulse() noexcept
{
    // Builds the table here, on the constructing thread, never on the audio thread.
    (void) densityTable();
}

void Pulse::reset() noexcept
{
    Algo::reset();
    threshold = 0xff0f0000u;
    lengthScale = 0;
    amplitude = 32767;
    restLevel = 0;
    level = 0;
    counter = 0;
    length = 0;
}

void Pulse::setParam (int index, int16_t value) noexcept
{
    switch (index)
    {
        case 0:
        {
            // A negative value would index before the table: clamp.
            const int step = value >> 5;
            // 32767 >> 5 = 1023, the last entry.
            const int clamped = step < 0 ? 0 : (step >= densitySize ? densitySize - 1 : step);
            threshold = (uint32_t) densityTable()[(size_t) clamped] << 16;
            break;
        }
        case 1: lengthScale = value; break;
        case 2: amplitude = value; break;
        default: break;
    }
}

int16_t Pulse::next() noexcept
{
    if (level != restLevel)
    {
        if (counter >= length)
            level = restLevel;
        else
            counter += 1024;

        return (int16_t) level;
    }

    if (draw() >= threshold)
        return (int16_t) level;

    const int32_t v = signedTop16 (draw());
    const int32_t size = (amplitude * v) >> 15;
    // Example: amplitude 32767 and v = 16384 give size 16383 and level 16384.
    level = (uint16_t) (v > 0 ? 32767 - size : -32768 - size);
    counter = 0;

    // Negative or zero length ends the click after one sample; otherwise it lasts ceil(length /
    // 1024) + 1 samples, e.g. 2048 gives 3.
    length = (int16_t) (((int32_t) (draw() & 0x7fffu) * lengthScale) >> 15);
    return (int16_t) level;
}
}
