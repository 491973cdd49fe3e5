/*
 * Builds the six fixed LFO tables once, in a function-local static that C++ initializes on first
 * use. build() copies one of them into the caller's 257-float table, and random or unknown waves
 * get zeros. prepare() only forces that first initialization, so later builds just copy.
 */
#include "engine/dsp/LfoWaveTables.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace talvora::LfoWaveTables
{
namespace
{
    using Table = std::array<float, size>;
    constexpr int fixedWaves = randomGlide; // waves 0..5 have fixed tables

    Table makeTable (int wave)
    {
        Table t {};
        const double e = std::exp (1.0);
        auto risingExp = [e] (double x) { return (std::exp (x) - 1.0) / (e - 1.0) * 2.0 - 1.0; };

        for (int i = 0; i < 256; ++i)
        {
            const int j = i % 64; // position within each quarter
            double v = 0.0;

            switch (wave)
            {
                case triangle:
                    v = i < 64 ? j / 64.0 : i < 128 ? (64 - j) / 64.0 : i < 192 ? -j / 64.0 : (j - 64) / 64.0;
                    break;
                case sine:        v = std::sin (2.0 * M_PI * i / 256.0); break;
                case saw:         v = i / 255.0 * 2.0 - 1.0; break;
                case square:      v = i < 128 ? 1.0 : -1.0; break;
                case exponential: v = i < 128 ? risingExp (i / 128.0) : risingExp ((128 - (i - 128)) / 128.0); break;
                // Three steps of 85, 85 and 86 entries, holding 1, 0 and -1.
                case threeStep:   v = i < 85 ? 1.0 : i < 170 ? 0.0 : -1.0; break;
                default: break;
            }
            t[(size_t) i] = (float) v;
        }

        // Entry 256 repeats entry 0 so that interpolating past entry 255 wraps into the next
        // cycle. The saw, for example, falls from 1 to -1 across that last step.
        const float closing[] = { 0.0f, 0.0f, -1.0f, 1.0f, -1.0f, 1.0f };
        t[256] = wave == sine ? (float) std::sin (2.0 * M_PI) : closing[wave];
        return t;
    }

    const std::array<Table, fixedWaves>& fixedTables()
    {
        static const auto tables = []
        {
            std::array<Table, fixedWaves> all {};
            for (int w = 0; w < fixedWaves; ++w)
                all[(size_t) w] = makeTable (w);
            return all;
        }();
        return tables;
    }
}

void build (int wave, float* table) noexcept
{
    if (wave >= 0 && wave < fixedWaves)
        std::copy_n (fixedTables()[(size_t) wave].begin(), size, table);
    else
        std::fill_n (table, size, 0.0f);
}

void prepare() noexcept
{
    (void) fixedTables();
}
}
