/*
 * Tests GainRamp, which moves a gain linearly from current to target over a ramp of rampMs at
 * samplesPerMs samples per millisecond, rounded down to whole 64-sample blocks with at least one
 * block. renderDc feeds DC 1.0 so every output sample equals the gain applied to it. The tests
 * cover the rounding, exact landing on the target, snapping of tiny targets to zero, retargeting
 * mid-ramp, shortcuts for constant gains, immediate jumps and the mono path's coarser steps.
 */
#include "engine/dsp/GainRamp.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace talvora;

namespace
{
// Matches the ramp's block size; all ramp lengths are multiples of it.
constexpr int n = 64;

/** Runs a ramp over DC 1.0 for the given number of blocks and returns the
    gain seen by every sample. */
std::vector<float> renderDc (GainRamp& ramp, int blocks, bool mono = false)
{
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        // A fresh DC block each time keeps the output equal to the gain rather than a product of
        // past gains.
        std::array<float, n> left {}, right {};
        left.fill (1.0f);
        right.fill (1.0f);
        if (mono)
            ramp.processMono (left.data());
        else
        {
            float* channels[] = { left.data(), right.data() };
            ramp.processStereo (channels);
            for (int i = 0; i < n; ++i)
                EXPECT_EQ (left[(size_t) i], right[(size_t) i]);
        }
        out.insert (out.end(), left.begin(), left.end());
    }
    return out;
}
}

TEST (GainRamp, RampLengthIsRoundedDownToWholeBlocks)
{
    struct Case { float rampMs, samplesPerMs; int blocks; };
    // 4800 samples give 75 blocks exactly; 1323 give 20 (20.67 rounded down); 9600 give 150.
    const Case cases[] = {
        { 100.0f, 44.1f, 68 },  // 4410 samples -> 4352
        { 100.0f, 48.0f, 75 },
        { 10.0f, 1.0f, 1 },     // 10 samples still take one whole block
        { 30.0f, 44.1f, 20 },
        { 100.0f, 96.0f, 150 },
    };

    for (const auto& c : cases)
    {
        GainRamp ramp (0.0f);
        ramp.samplesPerMs = c.samplesPerMs;
        ramp.rampMs = c.rampMs;
        ramp.setTarget (1.0f, false);
        EXPECT_EQ (ramp.remainingBlocks, c.blocks) << c.rampMs << " ms at " << c.samplesPerMs;
        // The sample count is always the block count times 64.
        EXPECT_EQ (ramp.remainingSamples, c.blocks * n);
    }
}

TEST (GainRamp, ZeroToOneOverOneHundredMsIsLinearOverExactly4352Samples)
{
    GainRamp ramp (0.0f);
    // The default rate and length yield the 68-block, 4352-sample ramp of the first case above.
    ramp.setTarget (1.0f, false);

    const auto gains = renderDc (ramp, 70);

    // Sample i gets i / 4352, so the ramp starts exactly at the old gain and reaches the target
    // only after its last sample.
    for (int i = 0; i < 4352; ++i)
        ASSERT_NEAR (gains[(size_t) i], (float) i / 4352.0f, 2.0e-5f) << i;

    for (int i = 4352; i < 70 * n; ++i)
        ASSERT_EQ (gains[(size_t) i], 1.0f) << i; // lands exactly, then leaves samples untouched

    EXPECT_FALSE (ramp.isRamping());
    EXPECT_EQ (ramp.current, 1.0f);
}

TEST (GainRamp, TinyGainsRampToExactZero)
{
    GainRamp ramp (1.0f);
    ramp.setTarget (0.00005f, false);
    // A target this small is stored as exact zero, so a fade-out ends in true silence.
    EXPECT_EQ (ramp.target, 0.0f);

    const auto gains = renderDc (ramp, 69);
    EXPECT_EQ (ramp.current, 0.0f);
    EXPECT_EQ (gains.back(), 0.0f);

    // A NaN target, even requested immediately, leaves the current gain unchanged.
    ramp.setTarget (std::numeric_limits<float>::quiet_NaN(), true);
    EXPECT_EQ (ramp.current, 0.0f);
}

TEST (GainRamp, SecondTargetMidwayKeepsTheEndTimeAndReaimsTheSlope)
{
    GainRamp ramp (0.0f);
    // After 34 of 68 blocks the gain is halfway, 0.5.
    ramp.setTarget (1.0f, false); // 68 blocks
    renderDc (ramp, 34);
    EXPECT_NEAR (ramp.current, 0.5f, 1.0e-5f);

    const float midway = ramp.current;
    // Retargeting keeps the remaining 34 blocks, so the slope becomes (0.2 - 0.5) / 2176.
    ramp.setTarget (0.2f, false);
    EXPECT_EQ (ramp.remainingBlocks, 34);
    const float slope = ramp.increment;
    EXPECT_FLOAT_EQ (slope, (0.2f - midway) / (34 * n));

    const auto gains = renderDc (ramp, 35);
    // Index 33 × 64 + 63 is the ramp's last sample, one slope step short of 0.2; the next block
    // starts exactly on 0.2.
    EXPECT_NEAR (gains[33 * n + 63], 0.2f - slope, 1.0e-5f);
    EXPECT_EQ (gains[34 * n], 0.2f);
    EXPECT_EQ (ramp.current, 0.2f);
}

TEST (GainRamp, ConstantGainsTakeTheirShortcuts)
{
    const float inf = std::numeric_limits<float>::infinity();
    std::array<float, n> block {};
    for (int i = 0; i < n; ++i)
        block[(size_t) i] = (float) i * 0.1f + 1.0e-3f;
    // An infinite sample separates copying and zeroing from multiplying: inf × 1 stays inf, but
    // inf × 0 would be NaN.
    block[3] = inf;

    GainRamp unity (1.0f);
    auto same = block;
    float* channels[] = { same.data() };
    unity.process (channels, 1);
    // Unity gain must leave the block bit-exact.
    EXPECT_EQ (same, block); // bit-exact

    GainRamp silent (0.0f);
    auto zeroed = block;
    channels[0] = zeroed.data();
    silent.process (channels, 1);
    // Zero gain must write zeros rather than multiply, as the infinite input shows.
    for (float v : zeroed)
        EXPECT_EQ (v, 0.0f); // even where the input was infinite

    GainRamp half (0.5f);
    auto scaled = block;
    half.processMono (scaled.data());
    EXPECT_EQ (scaled[10], block[10] * 0.5f);

    // A null channel array with a nonzero count must not be dereferenced.
    silent.process (nullptr, 2); // a cloud being pre-rendered has no output
}

TEST (GainRamp, ImmediateOrZeroLengthRampJumps)
{
    GainRamp ramp (0.0f);
    ramp.setTarget (0.7f, false);
    // An immediate target discards the ramp in progress and jumps.
    ramp.setTarget (0.3f, true);
    EXPECT_EQ (ramp.current, 0.3f);
    EXPECT_FALSE (ramp.isRamping());

    // A zero ramp length also makes a non-immediate target jump.
    ramp.rampMs = 0.0f;
    ramp.setTarget (0.9f, false);
    EXPECT_EQ (ramp.current, 0.9f);
    EXPECT_FALSE (ramp.isRamping());
}

// The mono path updates the gain once per four samples: sample 0 at 0, samples 1 to 4 at 4 × inc,
// and so on, with the last group 61 to 63 at 64 × inc.
TEST (GainRamp, MonoRampStepsEveryFourSamples)
{
    GainRamp ramp (0.0f);
    ramp.setTarget (1.0f, false);
    const float inc = ramp.increment;

    const auto gains = renderDc (ramp, 1, true);

    EXPECT_EQ (gains[0], 0.0f);
    for (int step = 0; step < 16; ++step)
    {
        const int first = 1 + 4 * step;
        const int last = std::min (first + 3, n - 1);
        for (int i = first; i <= last; ++i)
            EXPECT_NEAR (gains[(size_t) i], (float) (step + 1) * 4.0f * inc, 1.0e-7f) << i;
    }
    EXPECT_NEAR (ramp.current, 64.0f * inc, 1.0e-7f);
    // One block of the 68-block ramp has been consumed.
    EXPECT_EQ (ramp.remainingBlocks, 67);
}
