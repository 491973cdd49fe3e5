/*
 * Checks the noise and chaos generators sample by sample against a reference rewritten with 64-bit
 * integers, then checks GeneratorBank's mapping of a shape value onto generator parameters, reset
 * replay, pulse click lengths, brown walk limits and spectral slopes. The reference helpers
 * perform 32-bit wraps, 16-bit truncation and floor division explicitly, so the comparison does
 * not share the generators' own integer arithmetic. The random-based references each start
 * RefRandom from the same fixed state that a reset generator must reproduce.
 */
#include "engine/dsp/GeneratorBank.h"

#include "support/BlockRender.h"
#include "support/NoiseSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace talvora;

namespace
{
// An independent reference of the generators, written from their formulas
// with 64-bit integers, explicit floor division and explicit 16-bit wraps.
constexpr int64_t two32 = 4294967296LL;

// Rounds toward negative infinity, unlike C++ division: floorDiv (-1, 65536) is -1, not 0.
int64_t floorDiv (int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// Reduces to [0, 2^32) and reinterprets as two's complement: 2^31 becomes -2^31.
int64_t asSigned32 (int64_t w) { w %= two32; if (w < 0) w += two32; return w >= two32 / 2 ? w - two32 : w; }
// Keeps the low 16 bits as a signed value: 32768 becomes -32768 and 65535 becomes -1.
int64_t low16 (int64_t v) { int64_t m = ((v % 65536) + 65536) % 65536; return m >= 32768 ? m - 65536 : m; }
// Equivalent to an arithmetic right shift by 16 of the signed 32-bit word.
int64_t top16 (int64_t w) { return floorDiv (asSigned32 (w), 65536); }

// Shifts are written as multiplication and division by powers of two, and % two32 keeps each word
// within 32 bits; every word stays non-negative.
struct RefRandom
{
    int64_t s[4] = { 0xf1ea5eed, 0xf1ea5eed, 0xf1ea5eed, 0xf1ea5eed };
    int64_t draw()
    {
        const int64_t t = (s[0] ^ (s[0] * 2048)) % two32;
        s[0] = s[1]; s[1] = s[2]; s[2] = s[3];
        s[3] = (s[3] ^ (s[3] / 524288) ^ t ^ (t / 256)) % two32;
        return s[3];
    }
};

using Samples = std::vector<int64_t>;

// Each white sample is the signed top 16 bits of one draw.
Samples refWhite (int count)
{
    RefRandom rng; Samples out;
    while ((int) out.size() < count) out.push_back (top16 (rng.draw()));
    return out;
}

// Each pink sample takes two draws: r selects the stages to update and v is the new value. Every
// stage whose threshold exceeds r is set to v times its gain, and the output is the stage sum
// divided by 65536. Stages start at zero.
Samples refPink (int count)
{
    const int64_t thresholds[] = { 22347, 27917, 29523, 29942, 30007 };
    const int64_t gains[] = { 14055, 12759, 10733, 12273, 15716 };
    RefRandom rng; Samples out; int64_t stages[5] = {};
    while ((int) out.size() < count)
    {
        // Dividing by 131072 drops 17 bits, leaving r in 0 to 32767.
        const int64_t r = rng.draw() / 131072;
        const int64_t v = top16 (rng.draw());
        for (int k = 0; k < 5; ++k)
            if (r < thresholds[k]) stages[k] = v * gains[k];
        out.push_back (floorDiv (stages[0] + stages[1] + stages[2] + stages[3] + stages[4], 65536));
    }
    return out;
}

// The walk adds step × sample / 32768 per draw and clamps to the 16-bit range, so the step bounds
// each change.
Samples refBrown (int count, int64_t step)
{
    RefRandom rng; Samples out; int64_t walk = 0;
    while ((int) out.size() < count)
    {
        walk = std::clamp<int64_t> (walk + floorDiv (step * top16 (rng.draw()), 32768), -32768, 32767);
        out.push_back (walk);
    }
    return out;
}

// While a click sounds, counter grows by 1024 per sample until it reaches length; the level then
// drops to 0 on that sample. At rest, a draw below threshold starts a click. With lengthScale 0,
// length is 0, so a click lasts one sample and the next sample is at rest.
Samples refPulse (int count, int64_t threshold, int64_t lengthScale, int64_t amplitude = 32767)
{
    RefRandom rng; Samples out; int64_t level = 0, counter = 0, length = 0;
    while ((int) out.size() < count)
    {
        if (level != 0)
        {
            if (counter >= length) level = 0; else counter += 1024;
        }
        else if (rng.draw() < threshold)
        {
            const int64_t v = top16 (rng.draw());
            // Positive v maps to 32767 - amplitude × v / 32768, negative v to -32768 - amplitude ×
            // v / 32768, and the result wraps to 16 bits.
            level = low16 (v > 0 ? 32767 - floorDiv (amplitude * v, 32768) : -32768 - floorDiv (amplitude * v, 32768));
            counter = 0;
            // The length is the draw's low 15 bits scaled by lengthScale / 32768, so it never
            // reaches lengthScale.
            length = floorDiv ((rng.draw() % 32768) * lengthScale, 32768);
        }
        out.push_back (level);
    }
    return out;
}

// Each bell sample sums 16 signed draws, each divided by 16, scales the top 16 bits by gain /
// 32768 and maps the result about offset: positive values toward 32767, negative ones toward
// -32768.
Samples refBell (int count, int64_t gain = 32767, int64_t offset = 0)
{
    RefRandom rng; Samples out;
    while ((int) out.size() < count)
    {
        int64_t sum = 0;
        for (int i = 0; i < 16; ++i) sum += floorDiv (asSigned32 (rng.draw()), 16);
        const int64_t c = floorDiv (asSigned32 (sum - 2147483647), 65536);
        const int64_t r = floorDiv (gain * c, 32768);
        out.push_back (low16 (r > 0 ? offset + floorDiv ((32767 - offset) * r, 32768)
                                    : offset + floorDiv (-((32768 + offset) * (-r)), 32768)));
    }
    return out;
}

// The cubic map runs in float, as the generator does, then scales to 16 bits, truncating toward
// zero and wrapping.
Samples refCube (int count)
{
    Samples out; float k = 3.8f, x = 0.8f;
    while ((int) out.size() < count)
    {
        x = k * (x * x * x) + (1.0f - k) * x;
        out.push_back (low16 ((int64_t) (x * 32767.0f)));
    }
    return out;
}

// An iterate leaving [-1.5, 1.5] is replaced by 0, so the map cannot diverge.
Samples refHenon (int count)
{
    Samples out; float a = 1.4f, b = 0.3f, previous = 0.0f, current = 0.0f;
    while ((int) out.size() < count)
    {
        float n = 1.0f - a * (current * current) + b * previous;
        if (n < -1.5f || n > 1.5f) n = 0.0f;
        previous = current;
        current = n;
        out.push_back (low16 ((int64_t) (n * 32767.0f)));
    }
    return out;
}

/** The density table from its anchors, interpolated log-linearly. */
int64_t refDensity (int index)
{
    // Index 70 lies halfway between anchors 12 and 128 (t = 0.5), giving round (sqrt (68)) = 8; an
    // anchor index returns its anchor value exactly.
    const int anchorIndex[] = { 12, 128, 256, 512, 768, 1023 };
    const double anchorValue[] = { 1, 68, 509, 5219, 22518, 65295 };
    if (index <= 12) return 1;
    int a = 1;
    while (anchorIndex[a] < index) ++a;
    const double t = (double) (index - anchorIndex[a - 1]) / (anchorIndex[a] - anchorIndex[a - 1]);
    return std::llround (anchorValue[a - 1] * std::pow (anchorValue[a] / anchorValue[a - 1], t));
}

Samples run (ombri::Algo& g, int count)
{
    Samples out;
    for (int i = 0; i < count; ++i) out.push_back (g.next());
    return out;
}

/** The bank's float output of one generator, rescaled to 16-bit integers. */
Samples bankSamples (int generator, float shape, int blocks)
{
    GeneratorBank bank;
    bank.setCurrent (generator);
    Samples out;
    for (const float v : test::renderBlocks (blocks, [&] (float* block) { bank.pushShape (shape); bank.render (block); }))
        out.push_back ((int64_t) std::lround (v * 32768.0f));
    return out;
}

// 4096 samples, which is 64 blocks of 64.
constexpr int checked = 4096;
}

TEST (Generators, FirstSamplesMatchAnIndependentReference)
{
    ombri::White white;  ombri::Pink pink;  ombri::Brown brown;  ombri::Pulse pulse;
    ombri::Bell bell;  ombri::Cube cube;  ombri::Henon henon;
    for (ombri::Algo* g : std::initializer_list<ombri::Algo*> { &white, &pink, &brown, &pulse, &bell, &cube, &henon })
        g->reset();

    EXPECT_EQ (run (white, checked), refWhite (checked));
    EXPECT_EQ (run (pink, checked), refPink (checked));
    EXPECT_EQ (run (brown, checked), refBrown (checked, 255));
    EXPECT_EQ (run (pulse, checked), refPulse (checked, 0xff0f0000LL, 0));
    EXPECT_EQ (run (bell, checked), refBell (checked));
    EXPECT_EQ (run (cube, 400), refCube (400));
    EXPECT_EQ (run (henon, 400), refHenon (400));

    const auto h = refHenon (2);
    // The second value, 1 - 1.4 = -0.4, is truncated toward zero: -13106.8 becomes -13106.
    EXPECT_EQ (h[0], 32767);  // n = 1
    EXPECT_EQ (h[1], -13106); // 1 - 1.4
}

TEST (Generators, ParametersMatchTheReferenceToo)
{
    ombri::Bell bell;
    bell.reset();
    bell.setParam (0, 20000);
    // 2 × 10000 - 32767 gives the offset -12767 passed to the reference.
    bell.setParam (1, 10000); // offset 2 * 10000 - 32767
    EXPECT_EQ (run (bell, checked), refBell (checked, 20000, -12767));

    ombri::Pulse pulse;
    pulse.reset();
    pulse.setParam (0, 20000);
    pulse.setParam (1, 30000);
    pulse.setParam (2, 12000);
    // Density parameter 20000 selects table index 20000 >> 5 = 625, and the entry is shifted left
    // 16 to compare against a 32-bit draw.
    EXPECT_EQ (run (pulse, checked), refPulse (checked, refDensity (20000 >> 5) << 16, 30000, 12000));
}

TEST (Generators, PulseDensityTableRisesThroughItsAnchors)
{
    const auto& table = ombri::Pulse::densityTable();
    for (int i = 0; i < ombri::Pulse::densitySize; ++i)
    {
        ASSERT_EQ (table[(size_t) i], refDensity (i)) << i;
        if (i > 0)
        {
            // The table must never decrease, so a higher density parameter never gives sparser
            // clicks.
            ASSERT_GE (table[(size_t) i], table[(size_t) i - 1]) << i;
        }
    }
    EXPECT_EQ (table[0], 1);
    EXPECT_EQ (table[128], 68);
    EXPECT_EQ (table[256], 509);
    EXPECT_EQ (table[512], 5219);
    EXPECT_EQ (table[768], 22518);
    EXPECT_EQ (table[1023], 65295);

    // A negative density parameter is clamped to the sparsest entry instead of
    // indexing before the table.
    ombri::Pulse pulse;
    pulse.reset();
    pulse.setParam (0, -32768);
    // The clamped threshold 1 << 16 is the sparsest entry, 1, shifted into draw range.
    EXPECT_EQ (run (pulse, checked), refPulse (checked, 1LL << 16, 0));
}

TEST (Generators, BankMapsTheShapeOntoPulseAndBrown)
{
    struct Case { int generator; float shape; std::function<Samples (int)> reference; };
    // Density falls and click length grows as the shape rises from 0 to 1. The brown step rises
    // from 255 to 16638 at shape 0.5; at shape 1 it reaches 33022, which wraps to -32514 in 16
    // bits.
    const Case cases[] = {
        { GeneratorBank::pulse, 0.0f, [] (int n) { return refPulse (n, 65295LL << 16, 0); } },       // densest, 1-sample clicks
        { GeneratorBank::pulse, 0.25f, [] (int n) { return refPulse (n, refDensity (24575 >> 5) << 16, 8191); } },
        { GeneratorBank::pulse, 1.0f, [] (int n) { return refPulse (n, 1LL << 16, 32767); } },       // sparsest, longest
        { GeneratorBank::brown, 0.5f, [] (int n) { return refBrown (n, 255 + 16383); } },
        { GeneratorBank::brown, 1.0f, [] (int n) { return refBrown (n, 33022 - 65536); } },         // the step wraps negative
        { GeneratorBank::white, 0.7f, refWhite },                                                     // shape ignored
        { GeneratorBank::henon, 0.3f, refHenon },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bankSamples (c.generator, c.shape, checked / 64), c.reference (checked))
            << "generator " << c.generator << ", shape " << c.shape;
}

TEST (Generators, ResetReplaysAndBanksAgree)
{
    GeneratorBank a, b;
    for (int g = 0; g < GeneratorBank::numGenerators; ++g)
    {
        a.setCurrent (g);
        b.setCurrent (g);
        const auto first = test::renderGenerator (a, 8);
        // Two fresh banks must render identical output for the same generator.
        EXPECT_EQ (first, test::renderGenerator (b, 8)) << g;
        a.resetAll();
        if (g != GeneratorBank::pink) // pink keeps its stage values across a reset
        {
            EXPECT_EQ (first, test::renderGenerator (a, 8)) << g;
        }
        b.resetAll();
        a.resetAll();
    }

    // An index that names no generator must render silence.
    a.setCurrent (12 - 4); // not a generator: silence, never a crash
    for (float v : test::renderGenerator (a, 1))
        ASSERT_EQ (v, 0.0f);
}

TEST (Generators, PulseClicksLastAsLongAsTheirLength)
{
    // Sparsest clicks with the longest lengths: 1 + ceil (length / 1024) <= 33 samples.
    const auto s = bankSamples (GeneratorBank::pulse, 1.0f, 441000 / 64);
    int clicks = 0, run = 0, longest = 0;
    // The loop runs one past the end so a click still sounding at the end is counted.
    for (size_t i = 0; i <= s.size(); ++i)
    {
        if (i < s.size() && s[i] != 0) { ++run; continue; }
        if (run > 0) { ++clicks; longest = std::max (longest, run); }
        run = 0;
    }
    EXPECT_GE (clicks, 1);
    EXPECT_LE (longest, 33);

    // Densest: every click is one sample, followed by one sample at rest.
    const auto dense = bankSamples (GeneratorBank::pulse, 0.0f, 100);
    for (size_t i = 1; i < dense.size(); ++i)
        ASSERT_FALSE (dense[i] != 0 && dense[i - 1] != 0) << i;
}

TEST (Generators, BrownWalkStepsAtMostItsStepAndSticksAtTheLimits)
{
    const auto small = refBrown (100000, 255);
    ombri::Brown brown;
    brown.reset();
    const auto walk = run (brown, 100000);
    EXPECT_EQ (walk, small);
    for (size_t i = 1; i < walk.size(); ++i)
        ASSERT_LE (std::abs (walk[i] - walk[i - 1]), 255) << i;

    brown.reset();
    brown.setParam (0, 32767);
    // With the largest step, 100000 samples must reach and hold both clamp limits.
    const auto wide = run (brown, 100000);
    const auto [lo, hi] = std::minmax_element (wide.begin(), wide.end());
    EXPECT_EQ (*lo, -32768);
    EXPECT_EQ (*hi, 32767);
}

TEST (Generators, WhiteIsFlatAndBrownFallsSixDbPerOctave)
{
    constexpr double rate = 44100.0;
    // 10 × 44100 / 64 = 6890 blocks.
    constexpr int blocks = 10 * 44100 / 64; // 10 s

    GeneratorBank bank;
    bank.setCurrent (GeneratorBank::white);
    const auto white = test::renderGenerator (bank, blocks);
    // White noise must be flat: a near 0 dB/octave slope from 100 Hz to 16 kHz and equal power
    // within 1 dB in a low and a high band.
    EXPECT_NEAR (test::spectralSlopeDbPerOctave (white.data(), (int) white.size(), rate, 100.0, 16000.0), 0.0, 0.3);
    EXPECT_NEAR (test::bandPowerDb (white.data(), (int) white.size(), rate, 200.0, 400.0)
                     - test::bandPowerDb (white.data(), (int) white.size(), rate, 10000.0, 20000.0), 0.0, 1.0);

    bank.setCurrent (GeneratorBank::brown);
    // Shape 0 is pushed before every block, as bankSamples does, to set brown's parameters.
    const auto brown = test::renderBlocks (blocks, [&] (float* b) { bank.pushShape (0.0f); bank.render (b); });
    EXPECT_NEAR (test::spectralSlopeDbPerOctave (brown.data(), (int) brown.size(), rate, 100.0, 5000.0), -6.0, 0.5);
}
