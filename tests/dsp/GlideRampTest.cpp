/*
 * Tests GlideRamp, a generator that starts at a semitone offset and ramps it to zero over the
 * glide time. Each test sets up a ramp, calls start and renders blocks through renderGenerator.
 * The GlideCurve guard sets the shared GlobalSettings curve percentage before the ramp is built
 * and puts the old value back in its destructor, so a test that changes the curve leaves nothing
 * behind for later tests.
 */
#include "engine/dsp/GlideRamp.h"

#include "engine/GlobalSettings.h"
#include "support/BlockRender.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace talvora;
using talvora::test::renderGenerator;

namespace
{
/** Sets the program-wide glide curve for one test and puts it back after. */
struct GlideCurve
{
    // The old value is read with load() before it is overwritten, so the destructor restores
    // whatever curve was set before, not a default.
    explicit GlideCurve (float percent) : saved (GlobalSettings::portamentoCurve.load()) { GlobalSettings::portamentoCurve = percent; }
    ~GlideCurve() { GlobalSettings::portamentoCurve = saved; }
    float saved;
};
}

TEST (GlideRamp, LastsWholeBlocksOfItsTimeAtTheVoicesSampleRate)
{
    struct Case { double sampleRate; float glideMs; int samples; };
    const Case cases[] = {
        { 44100.0, 100.0f, 4352 }, // 4410 rounded down to 68 blocks
        { 96000.0, 100.0f, 9600 }, // the voice's rate, not 44.1 kHz
        { 48000.0, 1.0f, 0 },      // under one block: no glide
        { 44100.0, 0.0f, 0 },
    };

    for (const auto& c : cases)
    {
        GlideRamp glide;
        glide.setSampleRate (c.sampleRate);
        glide.setGlideMs (c.glideMs);
        glide.start (7.0f);
        EXPECT_EQ (glide.getRemainingSamples(), c.samples) << c.glideMs << " ms at " << c.sampleRate;

        // Renders two blocks past the expected length so the end of the ramp is covered: 4352
        // samples gives 68 + 2 = 70 blocks. Every sample from the expected length onward must be
        // exactly zero.
        const auto out = renderGenerator (glide, c.samples / 64 + 2);
        for (size_t i = (size_t) c.samples; i < out.size(); ++i)
            ASSERT_EQ (out[i], 0.0f) << i;
        EXPECT_FALSE (glide.isGliding());
    }
}

TEST (GlideRamp, CurveBlendsAStraightLineWithAnExponential)
{
    struct Case { float curvePercent; float semitones; };
    const Case cases[] = { { 0.0f, 7.0f }, { 100.0f, 7.0f }, { 40.0f, -5.0f } };

    for (const auto& c : cases)
    {
        GlideCurve curve (c.curvePercent);
        GlideRamp glide;
        glide.setGlideMs (100.0f);
        glide.start (c.semitones);
        const auto out = renderGenerator (glide, 68);

        // rate is the per-sample log step that takes d + 0.001 down to 0.001 over 4352 samples.
        // The exponential term applies 1 + rate once per sample, and k = curvePercent / 100 blends
        // it with the straight line, so 0 % checks a pure line and 100 % a pure exponential.
        const double d = std::abs (c.semitones), k = c.curvePercent / 100.0;
        const double rate = (double) ((std::log (0.001f) - std::log ((float) d + 0.001f)) / 4352.0f);
        const double sign = c.semitones < 0 ? -1.0 : 1.0;
        for (int i = 0; i < 4352; i += 17)
        {
            const double linear = d - d * i / 4352.0;
            const double exponential = d * std::pow (1.0 + rate, i) - 0.001;
            ASSERT_NEAR (out[(size_t) i], sign * ((1.0 - k) * linear + k * exponential), 2.0e-4 * d) << i;
        }
    }
}

TEST (GlideRamp, NoDistanceOrNoNumberMeansNoGlide)
{
    GlideRamp glide;
    glide.start (7.0f);
    glide.start (0.0f); // ends the glide under way
    EXPECT_FALSE (glide.isGliding());
    for (float v : renderGenerator (glide, 2))
        ASSERT_EQ (v, 0.0f);

    glide.start (std::nanf (""));
    EXPECT_FALSE (glide.isGliding());
    glide.setSampleRate (-1.0);
    EXPECT_EQ (glide.getSampleRate(), 44100.0f);
}
