/*
 * Runs every signal-kit part a voice or cloud uses for 400 blocks inside one RealtimeGuard. Note
 * starts and setting copies come before the loop, and hand-overs and a release come at block 100.
 * Each block renders the ADSR and the stage envelope, which feed the LFO. It then renders the
 * glide, the generator bank, the exponential copy and the stereo gain ramp.
 */
#include "engine/dsp/AdsrEnvelope.h"
#include "engine/dsp/GainRamp.h"
#include "engine/dsp/GeneratorBank.h"
#include "engine/dsp/GlideRamp.h"
#include "engine/dsp/LFO.h"
#include "engine/dsp/SignalContext.h"
#include "engine/dsp/StageEnvelope.h"
#include "engine/dsp/VectorOps.h"
#include "support/RealtimeGuard.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <array>

using namespace talvora;

// Everything a voice or cloud does with the signal kit on the audio thread
// (note starts, copies, setting hand-overs, renders) allocates nothing and
// produces only finite values.
TEST (SignalKitRealtime, AudioThreadWorkAllocatesNothing)
{
    FixedSignalContext context;
    // Clouds are on with a 50 ms render time, so the stage envelopes' early-delay path is part of
    // what runs.
    context.talvoraActive = true;
    context.renderMs = 50.0f;

    AdsrEnvelope adsr;
    StageEnvelope env2 (&context), env2Copy (&context);
    LFO lfo (&context), lfoCopy (&context);
    GlideRamp glide;
    GeneratorBank bank;
    GainRamp ramp (0.0f);
    std::array<float, 64> a {}, b {}, out {}, left {}, right {};
    float* channels[] = { left.data(), right.data() };
    LfoSettings lfoSettings;
    lfoSettings.wave = 6;
    Env2Settings env2Settings;
    Env1Settings env1Settings;

    bool finite = true;
    // Created before the setup calls, so the note starts and copies count toward the zero as well.
    test::RealtimeGuard guard;

    adsr.setSettings (env1Settings);
    adsr.startStage (AdsrEnvelope::attack, false);
    env2.copyFrom (env2Settings, 0);
    lfo.copyFrom (lfoSettings, 0);
    glide.setGlideMs (300.0f);
    glide.start (-7.0f);
    ramp.setTarget (0.8f, false);

    for (int block = 0; block < 400; ++block)
    {
        // Mid-stream hand-overs: pending ADSR settings, copies in modes 1, 3 and 2, then a
        // release.
        if (block == 100)
        {
            adsr.setPendingSettings (env1Settings);
            env2Copy.copyFrom (env2, 1);
            lfoCopy.copyFrom (lfo, 3);
            lfo.copyFrom (lfoSettings, 2);
            adsr.release();
        }

        adsr.render (a.data());
        env2.render (b.data());
        // The LFO takes the ADSR and stage-envelope blocks as its inputs.
        lfo.render (out.data(), a.data(), b.data());
        finite = finite && test::allFinite (out.data(), 64);
        glide.render (out.data());
        // Cycles through every generator, one per block, modulo numGenerators.
        bank.setCurrent (block % GeneratorBank::numGenerators);
        bank.pushShape (0.4f);
        bank.render (left.data());
        // The right channel is the exponential of the generator output; it stays finite only
        // through copyExp's input clamp.
        VectorOps::copyExp (right.data(), left.data());
        ramp.processStereo (channels);
        finite = finite && test::allFinite (left.data(), 64) && test::allFinite (right.data(), 64);
    }

    EXPECT_EQ (guard.getAllocations(), 0);
    EXPECT_TRUE (finite);
}
