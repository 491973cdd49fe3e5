/*
 * Tests VectorOps, the block routines used by the DSP code. Where the SSE2 path is built, each
 * kernel run through runPlain and runSse2 must give the same bits on several inputs and buffer
 * layouts, overlapping ones included. Each public routine must also match a scalar definition. The
 * other tests check NaN handling in min and clamp, and the accuracy and input clamp of the
 * exponential. They also check that the eight- and four-sample exponential paths agree bit for
 * bit. The last ones cover the one-pole smoothers: their carried state, their flush to exactly
 * zero, and the pair form matching two single calls.
 */
#include "engine/dsp/VectorOps.h"
#include "engine/dsp/VectorOpsKernels.h"
#include "support/VectorPathChoice.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace talvora;

namespace
{
// Every table row and test array is one block of this length.
constexpr int n = VectorOps::blockSize;
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float quietNan = std::numeric_limits<float>::quiet_NaN();

/** Input blocks that exercise ordinary values, signed zeros, denormals,
    huge values, infinities and NaNs. */
std::vector<std::array<float, n>> inputTable()
{
    std::vector<std::array<float, n>> table;

    std::array<float, n> ramp {};
    for (int i = 0; i < n; ++i)
        ramp[(size_t) i] = (float) (i - 32) * 0.37f;
    table.push_back (ramp);

    std::array<float, n> special {};
    // 1e-40 is denormal as a float, 3.4e38 is close to the largest float, and ±88 lie near the
    // ends of a float exponential's range.
    const float values[] = { 0.0f, -0.0f, 1.0e-40f, -1.0e-40f, 3.4e38f, -3.4e38f, inf, -inf, quietNan,
                             1.0f, -1.0f, 0.5f, 88.0f, -88.0f, 100.0f, -100.0f };
    for (int i = 0; i < n; ++i)
        special[(size_t) i] = values[i % 16];
    table.push_back (special);

    std::array<float, n> noise {};
    uint32_t seed = 12345;
    for (auto& v : noise)
    {
        // Linear congruential step wrapping modulo 2^32; the top 24 bits over 2^24 give [0, 1),
        // which is shifted and scaled to [−10, 10).
        seed = seed * 1664525u + 1013904223u;
        v = ((float) (seed >> 8) / 16777216.0f - 0.5f) * 20.0f;
    }
    table.push_back (noise);
    return table;
}

/** Bit-identical, except that any two NaNs count as equal (their payloads
    depend on operand order, which the compiler may swap). */
bool sameValues (const float* a, const float* b, size_t count = n)
{
    for (size_t i = 0; i < count; ++i)
        if (! (std::isnan (a[i]) && std::isnan (b[i])) && std::memcmp (a + i, b + i, sizeof (float)) != 0)
            return false;
    return true;
}

// The same kernel bound to the plain path and the SSE2 path under one name.
struct Routine
{
    std::string name;
    std::function<void (float*, const float*)> plain, sse2;
};

#if TALVORA_HAS_SSE2_PATH
template <typename Op>
Routine routine (std::string name, Op op)
{
    return { std::move (name),
             [op] (float* d, const float* s) { VectorOps::kernels::runPlain (d, s, op); },
             [op] (float* d, const float* s) { VectorOps::kernels::runSse2 (d, s, op); } };
}

std::vector<Routine> routines()
{
    namespace K = VectorOps::kernels;
    return {
        routine ("fill", K::Fill { -2.5f }),
        routine ("copyScaled", K::ScaledCopy { 0.3f }),
        routine ("addScalar", K::AddScalar { 0.7f }),
        routine ("add", K::Add {}),
        routine ("multiply", K::Multiply {}),
        routine ("scale", K::Scale { -1.3f }),
        routine ("copyMin", K::MinCopy { 0.25f }),
        routine ("copyClamped", K::ClampedCopy { -1.0f, 1.0f }),
    };
}

/** Runs a routine on both paths with dst and src placed at the given offsets
    (in floats) inside one shared buffer, starting from identical contents. */
void expectPathsAgree (const Routine& r, const std::array<float, n>& input, int dstOffset, int srcOffset, const std::string& where)
{
    // 3n + 8 floats leave room for every offset used, up to 2n + 3 plus a block. Rows alternate
    // between the input and the input times −0.5, so src and dst hold different values whether
    // they overlap or sit apart.
    std::vector<float> a (3 * n + 8), b (3 * n + 8);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = b[i] = input[i % n] * (i / n % 2 == 0 ? 1.0f : -0.5f);

    r.plain (a.data() + dstOffset, a.data() + srcOffset);
    r.sse2 (b.data() + dstOffset, b.data() + srcOffset);

    // The whole buffer is compared, so a write outside dst shows as well.
    EXPECT_TRUE (sameValues (a.data(), b.data(), a.size()))
        << r.name << " differs between paths (" << where << ")";
}
#endif
}

TEST (VectorOps, ProcessorCheckFindsSse2OnThisMachine)
{
    // Must report SIMD exactly when the SSE2 path is built in.
    EXPECT_EQ (VectorOps::useSimd(), TALVORA_HAS_SSE2_PATH == 1);
    EXPECT_EQ (VectorOps::useSimd(), TALVORA_HAS_SSE2_PATH == 1); // the cached answer
}

#if TALVORA_HAS_SSE2_PATH
TEST (VectorOps, BothPathsGiveIdenticalBitsSeparateInPlaceMisalignedAndOverlapping)
{
    const auto table = inputTable();

    for (const auto& r : routines())
        for (size_t t = 0; t < table.size(); ++t)
        {
            const std::string row = " input " + std::to_string (t);
            // Offsets are given as (dst, src): apart, equal, both misaligned, misaligned in place,
            // dst one float after src, and src three floats after dst. In the overlapping layouts
            // a path that reads a float after writing it sees its own output, and both paths must
            // still agree.
            expectPathsAgree (r, table[t], 0, 2 * n, "separate" + row);
            expectPathsAgree (r, table[t], n, n, "in place" + row);
            expectPathsAgree (r, table[t], 1, 2 * n + 3, "misaligned" + row);
            expectPathsAgree (r, table[t], 5, 5, "misaligned in place" + row);
            expectPathsAgree (r, table[t], n + 1, n, "dst one past src" + row);
            expectPathsAgree (r, table[t], n, n + 3, "src three past dst" + row);
        }
}

TEST (VectorOps, RoutinesComputeTheirDefinitions)
{
    const auto input = inputTable()[0];
    std::array<float, n> out {}, expected {};

    // run applies the routine; ref gives the expected float from the old dst value and the src
    // value.
    struct Case { const char* name; std::function<void (float*, const float*)> run; std::function<float (float, float)> ref; };
    const Case cases[] = {
        { "copyScaled", [] (float* d, const float* s) { VectorOps::copyScaled (d, s, 0.5f); }, [] (float, float s) { return s * 0.5f; } },
        { "add", [] (float* d, const float* s) { VectorOps::add (d, s); }, [] (float d, float s) { return d + s; } },
        { "multiply", [] (float* d, const float* s) { VectorOps::multiply (d, s); }, [] (float d, float s) { return d * s; } },
        { "addScalar", [] (float* d, const float*) { VectorOps::addScalar (d, 2.0f); }, [] (float d, float) { return d + 2.0f; } },
        { "copyMin", [] (float* d, const float* s) { VectorOps::copyMin (d, s, 1.0f); }, [] (float, float s) { return std::min (s, 1.0f); } },
        { "copyClamped", [] (float* d, const float* s) { VectorOps::copyClamped (d, s, -2.0f, 3.0f); }, [] (float, float s) { return std::max (-2.0f, std::min (s, 3.0f)); } },
    };

    for (const auto& c : cases)
    {
        for (int i = 0; i < n; ++i)
        {
            // dst starts at 1.5 in every element, so add, multiply and addScalar have a known
            // first operand.
            out[(size_t) i] = 1.5f;
            expected[(size_t) i] = c.ref (1.5f, input[(size_t) i]);
        }
        c.run (out.data(), input.data());
        EXPECT_TRUE (sameValues (out.data(), expected.data())) << c.name;
    }
}
#endif

TEST (VectorOps, MinAndClampTurnNanIntoTheUpperLimit)
{
    std::array<float, n> in {}, out {};
    // A NaN input gives the upper limit: 0.5 for copyMin, and 1.0 rather than the lower 0.0 for
    // copyClamped.
    in.fill (quietNan);
    VectorOps::copyMin (out.data(), in.data(), 0.5f);
    EXPECT_EQ (out[7], 0.5f);
    VectorOps::copyClamped (out.data(), in.data(), 0.0f, 1.0f);
    EXPECT_EQ (out[7], 1.0f);
}

TEST (VectorOps, ExpAgreesWithTheLibraryExponentialAcrossItsRange)
{
    std::array<float, n> in {}, plainOut {}, vectorOut {};
    double worst = 0.0;

    for (int block = 0; block < 200; ++block)
    {
        for (int i = 0; i < n; ++i)
            in[(size_t) i] = -80.0f + 168.0f * (float) (block * n + i) / (200.0f * n);

        VectorOps::kernels::runPlain (plainOut.data(), in.data(), VectorOps::kernels::ExpCopy {});
        VectorOps::copyExp (vectorOut.data(), in.data());

        for (int i = 0; i < n; ++i)
        {
            const double exact = std::exp ((double) in[(size_t) i]);
            worst = std::max (worst, std::abs (vectorOut[(size_t) i] - exact) / exact);
            // The plain kernel must stay within 1e-7 relative of the double exponential; the
            // vector routine may be off by up to 3e-7.
            EXPECT_NEAR (plainOut[(size_t) i] / exact, 1.0, 1.0e-7);
        }
    }

    EXPECT_LT (worst, 3.0e-7) << "relative error of the polynomial path";
}

TEST (VectorOps, ExpClampsItsInputSoTheResultStaysFinite)
{
    std::array<float, n> in {}, plainOut {}, vectorOut {};
    in.fill (100.0f);
    in[1] = inf;
    in[2] = quietNan;
    in[3] = -inf;
    in[4] = -1000.0f;

    VectorOps::kernels::runPlain (plainOut.data(), in.data(), VectorOps::kernels::ExpCopy {});
    VectorOps::copyExp (vectorOut.data(), in.data());

    // Inputs 100, +inf and NaN must all come out as exp(expInputLimit); the plain path gives it
    // exactly, the vector path within 1e-6 relative.
    const float top = std::exp (VectorOps::expInputLimit);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (std::isfinite (vectorOut[(size_t) i]));
        EXPECT_NEAR (vectorOut[(size_t) i] / top, 1.0f, 1.0e-6f);
        EXPECT_EQ (plainOut[(size_t) i], top);
    }
    // −inf and −1000 must give values below 1e-37, and on the vector path not negative.
    for (int i = 3; i < 5; ++i)
    {
        EXPECT_LT (vectorOut[(size_t) i], 1.0e-37f);
        EXPECT_GE (vectorOut[(size_t) i], 0.0f);
        EXPECT_LT (plainOut[(size_t) i], 1.0e-37f);
    }
}

TEST (VectorOps, ExponentialsGiveTheSameBitsEightAndFourAtATime)
{
    // Constructed with true, the choice reports whether an eight-sample path exists.
    if (! test::VectorPathChoice (true).wideAvailable)
        GTEST_SKIP() << "this processor has no eight-sample path";

    // Across the range, past the clamp on both sides, NaN, in place and shifted by one.
    std::array<float, n + 1> in {};
    // n + 1 values from −95 to 95, past the clamp on both sides, with NaN, infinity and zero at 5,
    // 6 and 7.
    for (int i = 0; i <= n; ++i)
        in[(size_t) i] = -95.0f + 190.0f * (float) i / (float) n;
    in[5] = quietNan;
    in[6] = inf;
    in[7] = 0.0f;
    using Routine = void (*) (float*, const float*);
    for (Routine routine : { Routine (VectorOps::copyExp), Routine (VectorOps::copyNoteToFrequency) })
    {
        for (int shift : { 0, 1 })
        {
            std::array<float, n + 1> out[2];
            for (int path = 0; path < 2; ++path)
            {
                // The first run constructs the choice with true, the second with false.
                test::VectorPathChoice chosen (path == 0);
                out[path] = in;
                // In place; shift 1 moves both pointers one float in, so one end element is left
                // untouched either way.
                routine (out[path].data() + shift, out[path].data() + shift);
            }
            // The whole n + 1 array is compared, the untouched element included.
            EXPECT_EQ (0, std::memcmp (out[0].data(), out[1].data(), sizeof (out[0]))) << "shift " << shift;
        }
    }
}

TEST (VectorOps, SmoothIsAOnePoleLowPassCarryingItsState)
{
    std::array<float, n> block {};
    float state = 0.0f;

    block.fill (1.0f);
    // The results fit y = c·y + (1 − c)·x per sample. From state 0 with x = 1 and c = 0.9, the
    // first output is 0.1 and sample 63 is 1 − 0.9^64.
    VectorOps::smooth (state, block.data(), 0.9f);
    EXPECT_NEAR (block[0], 0.1f, 1.0e-7f);
    EXPECT_NEAR (block[63], 1.0f - std::pow (0.9f, 64.0f), 1.0e-5f);
    // The state leaves holding the last output, so the next block continues from it and its first
    // sample is 1 − 0.9^65.
    EXPECT_EQ (state, block[63]);

    block.fill (1.0f);
    VectorOps::smooth (state, block.data(), 0.9f);
    EXPECT_NEAR (block[0], 1.0f - std::pow (0.9f, 65.0f), 1.0e-5f);

    block.fill (3.0f);
    // With coefficient 0 the input passes straight through.
    VectorOps::smooth (state, block.data(), 0.0f);
    EXPECT_EQ (block[0], 3.0f);
}

// A smoothing that settles on zero (a shape or a drive turned down) ends at
// zero. Left alone it would stop in the denormal range for good, where every
// sample costs many times a normal one, in every voice that holds a note.
TEST (VectorOps, ASmoothingThatSettlesOnZeroEndsAtZeroWithoutDenormals)
{
    for (const float coefficient : { 0.9f, 0.995f, 0.9999f })
    {
        SCOPED_TRACE (coefficient);
        std::array<float, n> zeros {}, otherZeros {};
        float state = 1.0f, pairA = -1.0f, pairB = 0.5f;
        int denormalStates = 0;
        // 40000 blocks are long enough for even c = 0.9999 to decay far below the smallest normal
        // float; the states are checked for denormals after every block.
        for (int block = 0; block < 40000; ++block)
        {
            zeros.fill (0.0f);
            otherZeros.fill (0.0f);
            VectorOps::smooth (state, zeros.data(), coefficient);
            VectorOps::smoothPair (pairA, zeros.data(), pairB, otherZeros.data(), coefficient);
            for (const float s : { state, pairA, pairB })
                denormalStates += s != 0.0f && std::abs (s) < std::numeric_limits<float>::min() ? 1 : 0;
        }
        // No state may ever stop in the denormal range, and all three must end at exactly 0.
        EXPECT_EQ (denormalStates, 0);
        EXPECT_EQ (state, 0.0f);
        EXPECT_EQ (pairA, 0.0f);
        EXPECT_EQ (pairB, 0.0f);
    }
}

TEST (VectorOps, SmoothPairEqualsTwoSmooths)
{
    // Two different blocks and states, so a mix-up of the pair shows.
    std::array<float, n> a {}, b {}, pairA {}, pairB {};
    for (int i = 0; i < n; ++i)
    {
        a[(size_t) i] = std::sin (0.3f * (float) i) * 40.0f + 60.0f;
        b[(size_t) i] = (float) (i % 5) * 0.2f;
    }
    pairA = a;
    pairB = b;
    float stateA = 57.0f, stateB = 0.9f, pairStateA = stateA, pairStateB = stateB;

    VectorOps::smooth (stateA, a.data(), 0.995f);
    VectorOps::smooth (stateB, b.data(), 0.995f);
    VectorOps::smoothPair (pairStateA, pairA.data(), pairStateB, pairB.data(), 0.995f);
    // Exact equality of blocks and states: the pair form must compute each half exactly as a
    // single smooth does.
    EXPECT_EQ (pairA, a);
    EXPECT_EQ (pairB, b);
    EXPECT_EQ (pairStateA, stateA);
    EXPECT_EQ (pairStateB, stateB);
}
