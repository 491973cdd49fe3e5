/*
 * Tests the five-stage envelope, where each stage has an enable flag, a time in ms, a level in
 * percent and a curve. Its output runs from 0 to 1, or from −0.5 to 0.5 when centred. Settings go
 * in with copyFrom, where mode 0 restarts, and blocks come out through renderGenerator. The tests
 * cover straight and curved stages, empty stages, repeating, the early delay tied to the clouds'
 * render time, the start delay, copy modes, clamping of stored nonsense, and skipBlock leaving the
 * same state as rendering. The default context runs at 44.1 kHz.
 */
#include "engine/dsp/StageEnvelope.h"

#include "engine/dsp/SignalContext.h"
#include "support/BlockRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace talvora;
using talvora::test::renderGenerator;

namespace
{
// All five stages are enabled with one shared curve. Repeat and centring are off, so outputs span
// 0..1 and a level of 100 reaches 1.0.
Env2Settings stagesOf (const float (&timesMs)[5], const float (&levels)[5], float curve = 0.0f)
{
    Env2Settings s;
    for (int k = 0; k < 5; ++k)
        s.stages[k] = { true, timesMs[k], levels[k], curve };
    s.repeat = false;
    s.centered = false;
    return s;
}

/** The envelope's output for one sample of a straight-line run through
    (start sample, level) breakpoints, in 0..1. */
float piecewiseLinear (const std::vector<std::pair<int, float>>& points, int i)
{
    for (size_t p = 1; p < points.size(); ++p)
        if (i <= points[p].first)
        {
            const auto [i0, v0] = points[p - 1];
            const auto [i1, v1] = points[p];
            return i1 == i0 ? v1 : v0 + (v1 - v0) * (float) (i - i0) / (float) (i1 - i0);
        }
    return points.back().second;
}
}

TEST (StageEnvelope, StraightStagesFollowTheirTimesAndLevels)
{
    FixedSignalContext context;
    StageEnvelope env (&context);
    env.copyFrom (stagesOf ({ 10.0f, 20.0f, 0.0f, 5.0f, 0.0f }, { 100.0f, 40.0f, 70.0f, 0.0f, 50.0f }), 0);

    // 30 blocks are 1920 samples, enough to reach past the last breakpoint at 1544.
    const auto out = renderGenerator (env, 30);

    // 441, 882, 0 and 220.5 -> 220 samples; empty stages are passed within a sample.
    const std::vector<std::pair<int, float>> points = {
        { 0, 0.0f }, { 441, 1.0f }, { 1323, 0.4f }, { 1324, 0.7f - 0.7f / 220.0f }, { 1543, 0.0f }, { 1544, 0.5f }
    };
    for (int i = 0; i < (int) out.size(); ++i)
        ASSERT_NEAR (out[(size_t) i], piecewiseLinear (points, i), 2.0e-5f) << i;
    // 5 is one past the last of stages 0..4; with repeat off the envelope has finished and holds
    // stage 4's level.
    EXPECT_EQ (env.getCurrentStage(), 5);
}

TEST (StageEnvelope, CurveBendsARisingStageTowardASlowOrFastStart)
{
    // Half-way through a rise from 0 to 1: the exponential of the level rises
    // slowly (about 0.031), the exponential of its complement quickly (about 0.969).
    struct Case { float curve; float midway; };
    // Curves of opposite sign mirror each other around the straight line: 0.0306 + 0.9694 = 1 and
    // 0.2653 + 0.7347 = 1.
    const Case cases[] = { { 0.0f, 0.5f }, { 100.0f, 0.0306f }, { -100.0f, 0.9694f }, { 50.0f, 0.2653f }, { -50.0f, 0.7347f } };

    for (const auto& c : cases)
    {
        FixedSignalContext context;
        StageEnvelope env (&context);
        // One 100 ms rise takes 4410 samples, so sample 2205 is half-way; the remaining stages are
        // empty at full level.
        env.copyFrom (stagesOf ({ 100.0f, 0.0f, 0.0f, 0.0f, 0.0f }, { 100.0f, 100.0f, 100.0f, 100.0f, 100.0f }, c.curve), 0);
        const auto out = renderGenerator (env, 100);
        EXPECT_NEAR (out[2205], c.midway, 0.003f) << "curve " << c.curve;
        // The exponentials step by (1 + rate) and land near the level; the next
        // sample stands exactly on it.
        EXPECT_NEAR (out[4410], 1.0f, 0.01f) << "curve " << c.curve;
        EXPECT_NEAR (out[4411], 1.0f, 1.0e-6f) << "curve " << c.curve;
    }
}

TEST (StageEnvelope, AllStagesEmptyHoldsTheLastLevelEvenWhenRepeating)
{
    for (bool repeat : { false, true })
        for (float lastCurve : { -100.0f, 0.0f, 100.0f })
        {
            FixedSignalContext context;
            StageEnvelope env (&context);
            // Every stage takes no time, so stage 0's level (0.3) shows only at sample 0 and stage
            // 4's (0.6) holds from then on. The last stage's curve must not change that.
            auto s = stagesOf ({ 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, { 30.0f, 80.0f, 10.0f, 90.0f, 60.0f });
            s.repeat = repeat;
            s.stages[4].curvePercent = lastCurve;
            env.copyFrom (s, 0);

            const auto out = renderGenerator (env, 4); // must not hang with repeat on
            EXPECT_NEAR (out[0], 0.3f, 1.0e-6f);     // stage 0 is landed on at once
            for (size_t i = 1; i < out.size(); ++i)
                ASSERT_NEAR (out[i], 0.6f, 1.0e-6f) << i << (repeat ? " repeating" : "");
        }
}

TEST (StageEnvelope, RepeatWithOneBlockOfStagesRestartsEvery64Samples)
{
    FixedSignalContext context;
    context.sampleRate = 64000.0; // 0.25 ms = 16 samples
    StageEnvelope env (&context);
    // Four 16-sample stages and an empty fifth make a 64-sample cycle.
    auto s = stagesOf ({ 0.25f, 0.25f, 0.25f, 0.25f, 0.0f }, { 100.0f, 20.0f, 80.0f, 0.0f, 50.0f });
    s.repeat = true;
    env.copyFrom (s, 0);

    const auto out = renderGenerator (env, 10);
    // Sample 16 ends stage 0 at full level.
    EXPECT_NEAR (out[16], 1.0f, 1.0e-5f);
    // Sample 63 is 15 of 16 steps into the fall from 0.8 to 0, so 0.8/16 = 0.05 remains.
    EXPECT_NEAR (out[63], 0.0f + 1.0f / 16.0f * 0.8f, 1.0e-5f);
    for (size_t i = 64; i < out.size(); ++i)
        ASSERT_NEAR (out[i], out[i - 64], 1.0e-5f) << i;
}

TEST (StageEnvelope, EarlyDelayFollowsTheCloudsRenderTime)
{
    // blocks is the expected count of silent early blocks: (100 − earlyPercent) % of renderMs at
    // 44.1 kHz, rounded down to whole 64-sample blocks. For example, 50 % of 5000 ms is 110250
    // samples, which is 1722 blocks.
    struct Case { bool talvoraActive; float earlyPercent, renderMs; int blocks; };
    const Case cases[] = {
        { true, 0.0f, 5000.0f, 3445 },  // 220500 samples / 64
        { true, 50.0f, 5000.0f, 1722 },
        { true, 100.0f, 5000.0f, 0 },
        { false, 0.0f, 5000.0f, 0 },    // clouds off: no early silence
        { true, -20.0f, 1000.0f, 689 }, // out-of-range early values are clamped
        { true, 250.0f, 1000.0f, 0 },
    };

    for (const auto& c : cases)
    {
        FixedSignalContext context;
        context.talvoraActive = c.talvoraActive;
        context.renderMs = c.renderMs;
        StageEnvelope env (&context);
        auto s = stagesOf ({ 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, { 100.0f, 100.0f, 100.0f, 100.0f, 100.0f });
        s.earlyPercent = c.earlyPercent;
        s.centered = true;
        env.copyFrom (s, 0);
        EXPECT_EQ (env.getEarlyBlocks(), c.blocks) << c.earlyPercent << " % of " << c.renderMs << " ms";

        if (c.blocks > 0)
        {
            const auto silent = renderGenerator (env, c.blocks);
            // The early blocks are exactly 0, not the centred floor of −0.5.
            EXPECT_EQ (*std::max_element (silent.begin(), silent.end()), 0.0f);
            EXPECT_EQ (*std::min_element (silent.begin(), silent.end()), 0.0f);
        }
        // After the early blocks the envelope lands on its level at once, and centring maps that
        // level from 1.0 to 0.5.
        EXPECT_FLOAT_EQ (renderGenerator (env, 1)[0], 0.5f); // centred full level
    }
}

TEST (StageEnvelope, StartDelayAndCentringShiftTheOutput)
{
    FixedSignalContext context;
    StageEnvelope env (&context);
    auto s = stagesOf ({ 1.0f, 0.0f, 0.0f, 0.0f, 0.0f }, { 100.0f, 100.0f, 100.0f, 100.0f, 100.0f });
    s.centered = true;
    env.copyFrom (s, 0);
    // A 20-sample start delay holds the centred floor of −0.5 before the 1 ms rise begins.
    env.setStartDelay (20);

    const auto out = renderGenerator (env, 2);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (out[(size_t) i], -0.5f);
    EXPECT_EQ (out[20], -0.5f);
    // Here 1 ms gives 44 samples, just as 5 ms gave 220 before; the rise starts at sample 20 and
    // reaches 0.5 at sample 64.
    EXPECT_NEAR (out[20 + 44], 0.5f, 1.0e-5f);
}

TEST (StageEnvelope, CopyModesTakeStateOrSettingsOnly)
{
    FixedSignalContext context;
    StageEnvelope source (&context), running (&context), settingsOnly (&context);
    auto s = stagesOf ({ 30.0f, 40.0f, 10.0f, 10.0f, 10.0f }, { 100.0f, 20.0f, 80.0f, 0.0f, 50.0f }, 60.0f);
    source.copyFrom (s, 0);
    // 25 blocks (1600 samples) leave the source in stage 1, which runs from sample 1323 to 3087.
    renderGenerator (source, 25);

    running.copyFrom (source, 1); // takes over mid-stage, running state included
    // Mode 1 copies the running state, so both produce the same next 10 blocks bit for bit.
    EXPECT_EQ (renderGenerator (running, 10), renderGenerator (source, 10));

    settingsOnly.copyFrom (source, 2);
    // Mode 2 takes the stage settings but starts again at stage 0.
    EXPECT_EQ (settingsOnly.getSettings().stages[1].timeMs, 40.0f);
    EXPECT_TRUE (settingsOnly.getSettings().centered); // mode 2 keeps its own centring
    EXPECT_EQ (settingsOnly.getCurrentStage(), 0);

    StageEnvelope restarted (&context);
    restarted.copyFrom (source, 0);
    EXPECT_EQ (restarted.getCurrentStage(), 0);
    // Mode 0 restarts from stage 0 at level 0.
    EXPECT_NEAR (renderGenerator (restarted, 1)[0], 0.0f, 1.0e-6f);
}

TEST (StageEnvelope, StoredNonsenseStaysInsideZeroToOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    FixedSignalContext context;
    StageEnvelope env (&context);
    // Negative, NaN and huge times and levels, a 400 % curve and a NaN curve, all with repeat on;
    // every sample must still lie in 0..1.
    auto s = stagesOf ({ -5.0f, nan, 3.0f, 1.0e30f, 2.0f }, { 150.0f, -20.0f, nan, 50.0f, 1.0e9f }, 400.0f);
    s.stages[2].curvePercent = nan;
    s.repeat = true;
    env.copyFrom (s, 0);

    for (float v : renderGenerator (env, 20))
        ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << v;
}

TEST (StageEnvelope, SkippedBlocksLeaveItWhereRenderingWould)
{
    // One envelope renders every block, the other skips most of them; every
    // block the second one renders must be the first one's, bit for bit.
    struct Case { const char* name; Env2Settings settings; int startDelay; bool clouds; };
    auto finishing = stagesOf ({ 30.0f, 200.0f, 0.0f, 120.0f, 50.0f }, { 100.0f, 20.0f, 80.0f, 10.0f, 60.0f }, 40.0f);
    auto emptyRepeating = stagesOf ({ 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, { 10.0f, 90.0f, 30.0f, 70.0f, 50.0f });
    emptyRepeating.repeat = true;
    auto early = stagesOf ({ 3.0f, 400.0f, 1.0f, 90.0f, 2.0f }, { 100.0f, 0.0f, 50.0f, 100.0f, 0.0f }, -70.0f);
    early.repeat = true;
    early.earlyPercent = 40.0f;
    // Cases: the default settings, a run that finishes, the same run with a 100-sample delay,
    // empty stages repeating, and a repeating run with an early delay under clouds.
    const Case cases[] = {
        { "initial sound", Env2Settings(), 0, false },
        { "finishing", finishing, 0, false },
        { "late start", finishing, 100, false },
        { "empty stages repeating", emptyRepeating, 0, false },
        { "early, repeating", early, 37, true },
    };

    for (const auto& c : cases)
    {
        FixedSignalContext context;
        context.talvoraActive = c.clouds;
        context.renderMs = 300.0f;
        StageEnvelope rendered (&context), skipping (&context);
        for (auto* env : { &rendered, &skipping })
        {
            env->copyFrom (c.settings, 0);
            env->setStartDelay (c.startDelay);
        }

        for (int b = 0; b < 400; ++b)
        {
            float expected[64], actual[64];
            rendered.render (expected);
            // Both envelopes render the blocks where b % 9 == 4 and the last 19; every other block
            // the second one only skips.
            if (b % 9 == 4 || b > 380)
            {
                skipping.render (actual);
                // memcmp demands identical bits, not just close values.
                ASSERT_EQ (std::memcmp (expected, actual, sizeof (expected)), 0) << c.name << ", block " << b;
            }
            else
            {
                skipping.skipBlock();
            }
        }
        // After all 400 blocks the stage index must agree too.
        EXPECT_EQ (skipping.getCurrentStage(), rendered.getCurrentStage()) << c.name;
    }
}
