#include "engine/dsp/CubicInterpolation.h"
#include "support/VectorPathChoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace talvora;

namespace
{
/** The read written out sample by sample: position + ring length reduced into
    [L, 2L) in double, the floor as the index, four neighbours, Catmull-Rom. */
float referenceRead (const std::vector<float>& ring, float position)
{
    const double length = (double) ring.size();
    double e = (double) position + length;
    if (! std::isfinite (e))
        e = length;
    if (e < 0.0 || e >= 1073741824.0)
        e = std::fmod (std::fmod (e, length) + length, length) + length;
    const int f = (int) e;
    const float t = (float) (e - (double) f);
    const int mask = (int) ring.size() - 1;
    const float y0 = ring[(size_t) ((f - 2) & mask)], y1 = ring[(size_t) ((f - 1) & mask)];
    const float y2 = ring[(size_t) (f & mask)], y3 = ring[(size_t) ((f + 1) & mask)];
    const float c1 = 0.5f * (y2 - y0);
    const float c3 = 1.5f * (y1 - y2) + 0.5f * (y3 - y0);
    const float c2 = (y0 - y1) + c1 - c3;
    return y1 + t * (c1 + t * (c2 + t * c3));
}
}

TEST (CubicInterpolation, EveryBlockReadsExactlyAsTheSampleBySampleFormula)
{
    constexpr int length = 1024;
    std::vector<float> ring (length);
    for (int i = 0; i < length; ++i)
        ring[(size_t) i] = std::sin (0.37f * (float) i) + 0.001f * (float) (i % 7);
    // Tiny positive positions read beside this silent sample, where the output
    // is the fraction times a slope, so every bit of the fraction shows.
    ring[length - 1] = 0.0f;

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char* name; float start, step; float odd; };
    // Each block: 64 positions from start by step; "odd" replaces position 17.
    // Both the eight- and the four-sample path (one of them when the processor has no AVX2).
    for (bool wide : { true, false })
    for (auto c : { Case { "inside the ring", 300.25f, 0.7f, 301.0f },
                    Case { "across the ring end", 1000.5f, 1.01f, 1023.999f },
                    Case { "just below zero", -3.3f, 0.05f, -0.0001f },
                    Case { "tiny positions", -3.0e-5f, 1.0e-6f, 1.0e-9f },
                    Case { "whole positions", 5.0f, 1.0f, 0.0f },
                    Case { "far beyond the ring", 5.0e6f, 3.5f, -7.0e5f },
                    Case { "one NaN", 100.0f, 1.0f, nan },
                    Case { "one infinity", 100.0f, 1.0f, -inf },
                    Case { "past the direct range", 100.0f, 1.0f, 2.0e9f } })
    {
        SCOPED_TRACE (c.name);
        SCOPED_TRACE (wide ? "eight samples at a time" : "four samples at a time");
        test::VectorPathChoice chosen (wide);
        float positions[64], out[64];
        for (int k = 0; k < 64; ++k)
            positions[k] = c.start + c.step * (float) k;
        positions[17] = c.odd;

        interpolateCubic (out, ring.data(), positions, length - 1);
        for (int k = 0; k < 64; ++k)
        {
            const float expected = referenceRead (ring, positions[k]);
            ASSERT_EQ (out[k], expected) << "position " << positions[k];
            ASSERT_TRUE (std::isfinite (out[k]));
        }
    }
}
