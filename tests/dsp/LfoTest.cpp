/*
 * Tests LFO, which renders 64-sample blocks by stepping a 32-bit phase through 256-entry wave
 * tables, with its rate and fade driven by two envelope inputs. copyFrom loads settings or another
 * LFO's state in one of three modes: 0 starts over from the start phase, 1 takes the running state
 * of another LFO, and 2 changes only wave and rate while the phase runs on. FixedSignalContext
 * supplies the sample rate, the render length and the active flag that the early delay uses.
 * Several tests rely on entryPerSampleHz, which makes each sample read exactly one table entry.
 */
#include "engine/dsp/LFO.h"

#include "engine/dsp/SignalContext.h"
#include "support/BlockRender.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

using namespace talvora;

namespace
{
const std::array<float, 64> zeros {};

/** Renders an LFO with constant envelope inputs. */
std::vector<float> renderLfo (LFO& lfo, int blocks, float env1 = 0.0f, float env2 = 0.0f)
{
    std::array<float, 64> e1 {}, e2 {};
    e1.fill (env1);
    e2.fill (env2);
    // renderBlocks gathers the blocks, passing the same constant envelope arrays to every render
    // call.
    return test::renderBlocks (blocks, [&] (float* out) { lfo.render (out, e1.data(), e2.data()); });
}

LfoSettings lfoWith (int wave, float rateHz, float phaseDegrees = 0.0f)
{
    LfoSettings s;
    s.wave = wave;
    s.rateHz = rateHz;
    s.phaseDegrees = phaseDegrees;
    return s;
}

// At this rate the phase steps exactly one table entry per sample at 44.1 kHz,
// so the output reads the table entries one by one.
constexpr float entryPerSampleHz = 44100.0f / 256.0f;
}

TEST (LFO, RateGivesTheTruncatedPhaseStep)
{
    struct Case { float rate, env1Depth, env1, env2Depth, env2; double sampleRate; int32_t step; };
    // The step is rate * 2^32 / sampleRate, cut to an integer: 1 Hz at 44100 Hz is 97391.5, giving
    // 97391, and 6 Hz is 584349. At 48000 Hz, 2 Hz plus 4 * 0.25 gives 3 Hz and 268435. The rate
    // floors at 0.1 Hz (9739), including for NaN, and too high a rate caps at the largest int32
    // step.
    const Case cases[] = {
        { 1.0f, 0, 0, 0, 0, 44100.0, 97391 },             // 2^32 / 97391 = 44100.25 samples per cycle
        { 0.0f, 0, 0, 0, 0, 44100.0, 9739 },              // at least 0.1 Hz
        { 5.0f, -15.0f, 1.0f, 0, 0, 44100.0, 9739 },      // modulated below 0: 0.1 Hz, not negative
        { 1.0f, 0, 0, 10.0f, 0.5f, 44100.0, 584349 },     // Env-2 adds 5 Hz
        { 2.0f, 4.0f, 0.25f, 0, 0, 48000.0, 268435 },
        { 1.0e9f, 0, 0, 0, 0, 44100.0, std::numeric_limits<int32_t>::max() }, // capped below half the rate
        { std::nanf (""), 0, 0, 0, 0, 44100.0, 9739 },
    };

    for (const auto& c : cases)
    {
        FixedSignalContext context;
        context.sampleRate = c.sampleRate;
        LFO lfo (&context);
        auto s = lfoWith (1, c.rate);
        s.env1Depth = c.env1Depth;
        s.env2Depth = c.env2Depth;
        lfo.copyFrom (s, 0);
        const auto out = renderLfo (lfo, 1, c.env1, c.env2);
        EXPECT_EQ (lfo.getIncrement(), c.step) << c.rate << " Hz";
        // Every case, even a capped or NaN rate, must keep the output within ±1.
        for (float v : out)
            ASSERT_TRUE (std::abs (v) <= 1.0f) << v;
    }
}

TEST (LFO, OneHertzSineRunsA44100QuarterSampleCycle)
{
    FixedSignalContext context;
    LFO lfo (&context);
    lfo.copyFrom (lfoWith (1, 1.0f, 90.0f), 0); // phase 90: starts at 0 and rises

    const auto out = renderLfo (lfo, 1400);
    for (size_t k = 0; k < out.size(); k += 97)
    {
        // The expected value is the sine of the phase counted from the first sample, k steps of
        // 97391 wrapped to 32 bits, and every 97th sample is checked.
        const uint32_t phase = (uint32_t) ((uint64_t) k * 97391u);
        ASSERT_NEAR (out[k], std::sin (2.0 * M_PI * phase / 4294967296.0), 1.0e-4) << k;
    }
    // After 1400 blocks (89600 samples) the phase is the step total wrapped to 32 bits, so a
    // 90-degree start leaves the accumulator at zero.
    EXPECT_EQ (lfo.getPhase(), (uint32_t) (1400ull * 64ull * 97391ull));
}

TEST (LFO, StartPhaseIsReducedAndStartsAQuarterBack)
{
    struct Case { float degrees; float first; };
    const Case cases[] = {
        { 0.0f, -1.0f }, { 90.0f, 0.0f }, { 180.0f, 1.0f }, { 270.0f, 0.0f }, { 360.0f, -1.0f },
        { 720.0f, -1.0f }, { 3600.0f, -1.0f }, { -90.0f, 0.0f }, { std::nanf (""), -1.0f },
    };

    for (const auto& c : cases)
    {
        LFO lfo;
        lfo.copyFrom (lfoWith (1, 1.0f, c.degrees), 0);
        EXPECT_NEAR (renderLfo (lfo, 1)[0], c.first, 1.0e-6f) << c.degrees << " degrees";
    }

    for (float huge : { 1.0e20f, -3.0e38f, std::numeric_limits<float>::infinity() })
        EXPECT_EQ (LFO::startPhase (huge) & 0x00ffffffu, 0u) << huge; // a whole table entry, no overflow
}

TEST (LFO, WaveTablesHoldTheirShapes)
{
    auto entries = [] (int wave)
    {
        LFO lfo;
        lfo.copyFrom (lfoWith (wave, entryPerSampleHz, 90.0f), 0); // phase 90 reads from entry 0
        return renderLfo (lfo, 4);
    };

    const auto triangle = entries (0);
    const auto saw = entries (2);
    const auto square = entries (3);
    const auto expo = entries (4);
    const auto steps = entries (5);

    for (int i = 0; i < 256; ++i)
    {
        const int j = i % 64;
        // The triangle rises from 0 to 1 over entries 0 to 63, falls back over 64 to 127, and
        // mirrors that below zero. The saw maps entry i to i / 255 scaled to -1 to 1, the square
        // is +1 for the first half, and the steps split at 85 and 170.
        const float tri = i < 64 ? j / 64.0f : i < 128 ? (64 - j) / 64.0f : i < 192 ? -j / 64.0f : (j - 64) / 64.0f;
        ASSERT_FLOAT_EQ (triangle[(size_t) i], tri) << i;
        ASSERT_FLOAT_EQ (saw[(size_t) i], (float) (i / 255.0 * 2.0 - 1.0)) << i;
        ASSERT_EQ (square[(size_t) i], i < 128 ? 1.0f : -1.0f) << i;
        ASSERT_EQ (steps[(size_t) i], i < 85 ? 1.0f : i < 170 ? 0.0f : -1.0f) << i; // exactly 1, 0 and -1
    }
    // The exponential table is normalized: entry 64 is (e^0.5 - 1) / (e - 1) scaled to -1 to 1,
    // the peak at 128 is 1, and entry 192 mirrors 64.
    EXPECT_NEAR (expo[64], (std::exp (0.5) - 1.0) / (std::exp (1.0) - 1.0) * 2.0 - 1.0, 1.0e-6);
    EXPECT_NEAR (expo[128], 1.0f, 1.0e-6f);
    EXPECT_NEAR (expo[192], expo[64], 1.0e-6f);

    // Between neighbouring entries the 3 Step interpolates: half way from entry
    // 84 (1) to 85 (0) it reads 0.5.
    LFO lfo;
    // At half an entry per sample, sample 169 lies half way between entries 84 and 85.
    lfo.copyFrom (lfoWith (5, entryPerSampleHz / 2.0f, 90.0f), 0);
    EXPECT_NEAR (renderLfo (lfo, 4)[169], 0.5f, 1.0e-6f);
}

TEST (LFO, WavesOutsideTheRangeAreSilent)
{
    // Waves outside 0 to 7 render silence.
    for (int wave : { -1, 8, 1000 })
    {
        LFO lfo;
        lfo.copyFrom (lfoWith (wave, 3.0f), 0);
        for (float v : renderLfo (lfo, 20))
            ASSERT_EQ (v, 0.0f) << "wave " << wave;
    }
}

TEST (LFO, RandomWavesDrawOncePerCycleFromWhiteNoise)
{
    ombri::White reference;
    // The reference noise source starts from its reset state, as a new LFO's does, so both give
    // the same draws.
    reference.reset();

    LFO hold, glide;
    hold.copyFrom (lfoWith (7, entryPerSampleHz, 90.0f), 0);
    glide.copyFrom (lfoWith (6, entryPerSampleHz, 90.0f), 0);
    const auto held = renderLfo (hold, 16);    // 4 cycles of 256 samples
    const auto glided = renderLfo (glide, 16);

    float previous = 0.0f;
    for (int cycle = 0; cycle < 4; ++cycle)
    {
        const float drawn = reference.next() / 32768.0f;
        for (int i = 0; i < 256; ++i)
        {
            const size_t k = (size_t) (cycle * 256 + i);
            ASSERT_EQ (held[k], drawn) << k;
            // The hold wave keeps each draw for a whole 256-sample cycle. The glide wave moves
            // linearly from the previous draw, starting at 0, to the new draw over the cycle.
            ASSERT_NEAR (glided[k], previous + (drawn - previous) * i / 256.0f, 1.0e-5f) << k;
        }
        previous = drawn;
    }
}

TEST (LFO, EarlyBlocksStaySilentWithoutMovingThePhase)
{
    struct Case { bool talvoraActive; float earlyPercent; int blocks; };
    // Early blocks are (100 - earlyPercent) % of the render length in whole blocks, and only while
    // the context is active: 5000 ms at 44.1 kHz is 220500 samples, so 0 % gives 3445 blocks and
    // 75 % gives 55125 / 64 = 861.
    const Case cases[] = { { true, 0.0f, 3445 }, { true, 100.0f, 0 }, { false, 0.0f, 0 }, { true, 75.0f, 861 } };

    for (const auto& c : cases)
    {
        FixedSignalContext context;
        context.talvoraActive = c.talvoraActive;
        context.renderMs = 5000.0f;
        LFO lfo (&context);
        auto s = lfoWith (1, 2.0f);
        s.earlyPercent = c.earlyPercent;
        lfo.copyFrom (s, 0);
        EXPECT_EQ (lfo.getEarlyBlocks(), c.blocks);

        const auto silent = renderLfo (lfo, c.blocks);
        EXPECT_TRUE (std::all_of (silent.begin(), silent.end(), [] (float v) { return v == 0.0f; }));
        // While early blocks run, the phase does not move, so afterwards the first sample is the
        // 0-degree start value, -1.
        EXPECT_EQ (lfo.getPhase(), LFO::startPhase (0.0f));
        EXPECT_FLOAT_EQ (renderLfo (lfo, 1)[0], -1.0f);
    }
}

TEST (LFO, LateFadesInExponentiallyOverItsTime)
{
    FixedSignalContext context;
    LFO lfo (&context);
    auto s = lfoWith (3, 0.1f); // square: a steady -1 for the first 5 s
    s.lateMs = 1000.0f;
    lfo.copyFrom (s, 0);
    const auto out = renderLfo (lfo, 700);

    // The fade level is 0.075 * (1 + rate)^k - 0.075, where rate takes 1.075 to 0.075 in log steps
    // over 1000 ms (44100 samples). The level is 0 at the first sample and exactly 1 at sample
    // 44100. The square is at -1 then, so the output is negated.
    const double rate = (double) ((std::log (1.075f) - std::log (0.075f)) / 44100.0f);
    EXPECT_EQ (out[0], 0.0f);
    for (int k : { 1, 11025, 22050, 33075, 44099 })
    {
        // The fade state is a float multiplied 44100 times: allow its rounding drift.
        const double expected = 0.075 * std::pow (1.0 + rate, k) - 0.075;
        EXPECT_NEAR (-out[(size_t) k], expected, 1.0e-5 + 0.004 * expected) << k;
    }
    EXPECT_EQ (out[44100], -1.0f);

    lfo.setLate (0.0f);
    EXPECT_EQ (renderLfo (lfo, 1)[0], -1.0f); // no late: full level at once
}

TEST (LFO, CopyModesKeepOrTakeTheRunningState)
{
    FixedSignalContext context;
    LFO source (&context), follower (&context);
    auto s = lfoWith (0, 3.0f, 45.0f);
    s.lateMs = 200.0f;
    source.copyFrom (s, 0);
    renderLfo (source, 37);

    // Mode 1 takes the source's phase, fade and settings mid-way, so from then on both produce
    // identical blocks.
    follower.copyFrom (source, 1); // takes over mid-fade and mid-cycle
    EXPECT_EQ (renderLfo (follower, 200), renderLfo (source, 200));

    const uint32_t phase = source.getPhase();
    auto update = lfoWith (2, 7.0f, 300.0f);
    source.copyFrom (update, 2); // wave and rate only; the phase runs on
    EXPECT_EQ (source.getPhase(), phase);
    EXPECT_EQ (source.getSettings().wave, 2);
    EXPECT_EQ (source.getSettings().rateHz, 7.0f);
    EXPECT_EQ (source.getSettings().phaseDegrees, 45.0f);

    source.copyFrom (update, 0); // note start: restarts from the new phase
    EXPECT_EQ (source.getPhase(), LFO::startPhase (300.0f));
}

TEST (LFO, TempoSyncedRateFollowsTheFraction)
{
    LfoSettings s;
    s.numerator = 1.0f;
    s.denominator = 4.0f;
    // Both cases fit beats per second times denominator over numerator: 120 / 60 * 4 / 1 = 8 and
    // 90 / 60 * 3 / 1 = 4.5.
    EXPECT_FLOAT_EQ (tempoSyncedRate (s, 120.0), 8.0f);
    s.numerator = 0.0f; // below 1 counts as 1
    s.denominator = 3.0f;
    EXPECT_FLOAT_EQ (tempoSyncedRate (s, 90.0), 4.5f);
}

TEST (LFO, SkippedBlocksLeaveItWhereRenderingWould)
{
    // One LFO renders every block, the other skips most of them: every block
    // the second one renders must be the first one's, bit for bit. The
    // envelopes it follows change from block to block.
    struct Case { const char* name; LfoSettings settings; };
    auto withEverything = [] (int wave, float rate, float env1Depth, float env2Depth, float lateMs, float early)
    {
        auto s = lfoWith (wave, rate, 33.0f);
        s.env1Depth = env1Depth;
        s.env2Depth = env2Depth;
        s.lateMs = lateMs;
        s.earlyPercent = early;
        return s;
    };
    const Case cases[] = {
        { "initial sound", LfoSettings() },
        { "fast saw", withEverything (2, 37.0f, 0.0f, 0.0f, 0.0f, 0.0f) },
        { "fading in", withEverything (0, 3.0f, 0.0f, 0.0f, 900.0f, 0.0f) },
        { "rate follows Env-1", withEverything (1, 2.0f, 9.0f, 0.0f, 0.0f, 0.0f) },
        { "rate follows Env-2", withEverything (3, 2.0f, 0.0f, -6.0f, 50.0f, 0.0f) },
        { "random glide", withEverything (6, 60.0f, 0.0f, 0.0f, 0.0f, 0.0f) },
        { "random hold, modulated, early", withEverything (7, 40.0f, 4.0f, 7.0f, 20.0f, 30.0f) },
    };

    for (const auto& c : cases)
    {
        FixedSignalContext context;
        context.talvoraActive = true;
        context.renderMs = 200.0f;
        LFO rendered (&context), skipping (&context);
        rendered.copyFrom (c.settings, 0);
        skipping.copyFrom (c.settings, 0);

        float env1[64], env2[64];
        // Over 400 blocks, the skipping LFO renders only on blocks where b % 9 == 4 and on every
        // block after 380. On the others it calls skipBlock with the same envelopes, and the
        // blocks it renders must match the rendered LFO bit for bit.
        for (int b = 0; b < 400; ++b)
        {
            for (int i = 0; i < 64; ++i)
            {
                // The envelopes change every sample, so rate modulation differs from block to
                // block and skipBlock must follow it sample by sample.
                env1[i] = 0.5f + 0.5f * std::sin ((float) (b * 64 + i) * 0.001f);
                env2[i] = 0.5f * std::cos ((float) (b * 64 + i) * 0.0007f);
            }

            float expected[64], actual[64];
            rendered.render (expected, env1, env2);
            if (b % 9 == 4 || b > 380)
            {
                skipping.render (actual, env1, env2);
                ASSERT_EQ (std::memcmp (expected, actual, sizeof (expected)), 0) << c.name << ", block " << b;
            }
            else
            {
                skipping.skipBlock (env1, env2);
            }
        }
        // After the run, skipping must have left the phase exactly where rendering every block put
        // it.
        EXPECT_EQ (skipping.getPhase(), rendered.getPhase()) << c.name;
    }
}
