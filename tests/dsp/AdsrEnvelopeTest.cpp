#include "engine/dsp/AdsrEnvelope.h"

#include "support/BlockRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace talvora;
using talvora::test::renderGenerator;

namespace
{
Env1Settings settingsWith (float attackMs, float decayMs, float sustainDb, float releaseMs, float curve = 0.0f)
{
    Env1Settings s;
    s.attackMs = attackMs;
    s.decayMs = decayMs;
    s.sustainDb = sustainDb;
    s.releaseMs = releaseMs;
    s.attackCurve = curve;
    return s;
}

void startNote (AdsrEnvelope& env, const Env1Settings& s, float level = 1.0f)
{
    env.reset();
    env.setSettings (s);
    env.setLevel (level);
    env.startStage (AdsrEnvelope::attack, false);
}

float dbToGain (float db) { return std::pow (10.0f, db * 0.05f); }

/** Where an exponential segment stands after `steps` of its n steps: the
    envelope multiplies by (1 + rate) each step, with rate = ln (to / from) / n,
    so it lands near, not exactly on, its target. Values carry the +0.001 offset. */
double geometric (double from, double to, int n, int steps)
{
    const double rate = (double) ((std::log ((float) to) - std::log ((float) from)) / (float) n);
    return from * std::pow (1.0 + rate, steps);
}
}

TEST (AdsrEnvelope, AttackRisesAlongItsCurveAndSnapsToTheLevelOnTime)
{
    struct Case { float attackMs, curve, level, sampleRate; int snapSample; };
    const Case cases[] = {
        { 10.0f, 0.0f, 1.0f, 44100.0f, 441 },
        { 10.0f, 100.0f, 1.0f, 44100.0f, 441 },
        { 10.0f, 50.0f, 0.6f, 44100.0f, 441 },
        { 10.0f, 0.0f, 1.0f, 96000.0f, 960 },
        { 0.0f, 0.0f, 0.8f, 44100.0f, 0 },     // full level on the first sample
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.attackMs << " ms, curve " << c.curve << ", " << c.sampleRate << " Hz");
        AdsrEnvelope env;
        auto s = settingsWith (c.attackMs, 2000.0f, -6.0f, 100.0f, c.curve);
        s.sampleRate = c.sampleRate;
        startNote (env, s, c.level);
        const auto out = renderGenerator (env, 20);

        const double mix = c.curve / 100.0;
        for (int i = 0; i < c.snapSample; ++i)
        {
            const double linear = c.level * (i + 1) / c.snapSample;
            const double exponential = geometric (0.001, c.level + 0.001, c.snapSample, i + 1) - 0.001;
            ASSERT_NEAR (out[(size_t) i], (1.0 - mix) * linear + mix * exponential, 1.0e-5) << i;
        }
        EXPECT_FLOAT_EQ (out[(size_t) c.snapSample], c.level);
        EXPECT_LT (out[(size_t) c.snapSample + 1], c.level); // the decay follows
    }
}

TEST (AdsrEnvelope, DecayAndReleaseLastTheirTimeButAtLeastOneBlock)
{
    struct Case { float ms; int samples; };
    const Case cases[] = { { 0.0f, 64 }, { 1.0f, 64 }, { 10.0f, 441 }, { 100.0f, 4410 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.ms << " ms");
        const float sustain = dbToGain (-6.0f);

        AdsrEnvelope env;
        startNote (env, settingsWith (0.0f, c.ms, -6.0f, c.ms));
        auto out = renderGenerator (env, 200);

        // Sample 0 is the attack's snap to 1; the decay steps on samples 1..n,
        // then the sustain smoother takes over from the sustain level.
        for (int k : { 1, c.samples / 2, c.samples })
            EXPECT_NEAR (out[(size_t) k], geometric (1.001, sustain + 0.001, c.samples, k) - 0.001, 1.0e-5) << k;
        EXPECT_NEAR (out[(size_t) c.samples + 1], (sustain + 0.001f) * 0.004999995f + sustain * 0.995f - 0.001f, 1.0e-6f);
        EXPECT_EQ (env.getStage(), AdsrEnvelope::sustain);

        env.release();
        const float from = out.back() + 0.001f;
        const int fullBlocks = c.samples / 64;
        out = renderGenerator (env, fullBlocks);
        for (int k : { 1, c.samples / 3 })
            EXPECT_NEAR (out[(size_t) k - 1], geometric (from, 0.001, c.samples, k) - 0.001, 1.0e-5) << k;
        EXPECT_EQ (env.isFinished(), c.samples % 64 == 0);
        EXPECT_EQ (env.getReleaseSamples(), c.samples % 64);

        out = renderGenerator (env, 1);
        EXPECT_TRUE (env.isFinished());
        EXPECT_NEAR (out.back(), 0.0f, 1.0e-4f); // and it holds there
    }
}

TEST (AdsrEnvelope, SustainSettlesOnItsLevelAndGlidesToANewOne)
{
    AdsrEnvelope env;
    startNote (env, settingsWith (0.0f, 0.0f, -80.0f, 100.0f));
    auto out = renderGenerator (env, 200);
    EXPECT_NEAR (out.back(), 0.0001f, 1.0e-6f);

    startNote (env, settingsWith (0.0f, 0.0f, -6.0f, 100.0f));
    const float from = renderGenerator (env, 100).back();
    env.setPendingSettings (settingsWith (0.0f, 0.0f, -20.0f, 100.0f));
    out = renderGenerator (env, 100);

    const float to = dbToGain (-20.0f);
    float largestStep = std::abs (out[0] - from);
    for (size_t i = 1; i < out.size(); ++i)
        largestStep = std::max (largestStep, std::abs (out[i] - out[i - 1]));
    EXPECT_LT (largestStep, 0.005f * (from - to) + 1.0e-6f); // a one-pole glide, no step

    // About 200 samples time constant: 63 % of the way after 200 samples.
    EXPECT_NEAR ((from - out[199]) / (from - to), 1.0f - std::pow (0.995f, 200.0f), 0.01f);
    EXPECT_NEAR (out.back(), to, 1.0e-4f);
}

TEST (AdsrEnvelope, NoteOffDuringAttackReleasesFromTheCurrentValue)
{
    AdsrEnvelope env;
    startNote (env, settingsWith (100.0f, 500.0f, -6.0f, 50.0f));
    const auto before = renderGenerator (env, 10);
    env.release();
    const auto after = renderGenerator (env, 50);

    EXPECT_LT (std::abs (after[0] - before.back()), 0.01f * before.back());
    EXPECT_LT (after[100], before.back());
    EXPECT_TRUE (env.isFinished());
}

TEST (AdsrEnvelope, LegatoRetriggerClimbsFromTheCurrentValue)
{
    AdsrEnvelope env;
    startNote (env, settingsWith (0.0f, 0.0f, -12.0f, 100.0f));
    const auto held = renderGenerator (env, 50);

    env.setStartDelay (10);
    env.startStage (AdsrEnvelope::attack, true); // attack 0 ms still takes 16 samples
    const auto out = renderGenerator (env, 1);

    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ (out[(size_t) i], held.back()); // held through the start delay
    EXPECT_GT (out[10], held.back());
    EXPECT_LT (out[24], 1.0f);
    EXPECT_NEAR (out[25], 1.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (out[26], 1.0f);
}

TEST (AdsrEnvelope, PendingTimesHoldForTheStageThatRunsAndTheStagesThatFollow)
{
    // A decay time changed during the attack holds for the decay; changed
    // during the decay it restarts the decay from the current value; a
    // release time changed while the note sustains holds for the release.
    AdsrEnvelope env;
    startNote (env, settingsWith (10.0f, 0.0f, -20.0f, 10000.0f));
    renderGenerator (env, 2);
    ASSERT_EQ (env.getStage(), AdsrEnvelope::attack);

    env.setPendingSettings (settingsWith (10.0f, 10000.0f, -20.0f, 10000.0f));
    renderGenerator (env, 12);   // the rest of the 441-sample attack, then into the long decay
    EXPECT_EQ (env.getStage(), AdsrEnvelope::decay);

    env.setPendingSettings (settingsWith (10.0f, 0.0f, -20.0f, 10000.0f));
    const auto out = renderGenerator (env, 2);
    EXPECT_EQ (env.getStage(), AdsrEnvelope::sustain); // a 64-sample decay
    EXPECT_NEAR (out[63], dbToGain (-20.0f), 0.005f);

    env.setPendingSettings (settingsWith (10.0f, 0.0f, -20.0f, 0.0f));
    renderGenerator (env, 1);
    env.release();
    renderGenerator (env, 1);
    EXPECT_TRUE (env.isFinished());
}

TEST (AdsrEnvelope, StoredNonsenseStaysInsideZeroToOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    AdsrEnvelope env;
    auto s = settingsWith (nan, -5.0f, 40.0f, inf, 500.0f);
    s.sampleRate = 0.0f;
    startNote (env, s, nan);
    auto out = renderGenerator (env, 100);
    env.release();
    const auto released = renderGenerator (env, 100);
    out.insert (out.end(), released.begin(), released.end());

    for (float v : out)
        ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << v;
}
