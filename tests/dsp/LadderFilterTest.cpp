/*
 * Tests the ladder filter parts: LadderCore, one filter channel processed in 64-sample blocks
 * against a per-sample cutoff array; DcBlocker; VoiceFilter, which turns modulation and settings
 * into a smoothed cutoff and filters two channels with its own cores; and LadderFilter, a
 * pre-filter driven by TalvoraSettings. The helpers feed signals block by block at a constant
 * cutoff and measure steady-state gain with a Goertzel amplitude over the second half of a run of
 * about one second, after start-up transients have died away. Several tests run lanes, channels or
 * voices together and require bit-identical results against the same objects run one at a time, on
 * both vector paths chosen through VectorPathChoice.
 */
#include "engine/dsp/DcBlocker.h"
#include "engine/dsp/LadderCore.h"
#include "engine/dsp/LadderFilter.h"
#include "engine/dsp/VoiceFilter.h"
#include "support/SignalAnalysis.h"
#include "support/Spectrum.h"
#include "support/TestSignals.h"
#include "support/VectorPathChoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace talvora;
using namespace talvora::test;

namespace
{
// Every processing call here handles this many samples, so the cutoff arrays, channel pointers and
// rounded signal lengths are all built in multiples of it.
constexpr int block = 64;

/** Runs a signal through a core at a constant cutoff, block by block. */
std::vector<float> runCore (LadderCore& core, std::vector<float> signal, float cutoffHz)
{
    float cutoff[block];
    std::fill (cutoff, cutoff + block, cutoffHz);
    // The signal is taken by value and filtered in place. The loop stops at the last whole block,
    // so a trailing partial block comes back unfiltered.
    for (size_t start = 0; start + block <= signal.size(); start += block)
        core.processBlock (signal.data() + start, cutoff);
    return signal;
}

/** Steady-state gain in dB of a mode at one frequency (small signal). */
double gainDb (int mode, float resonance, float cutoffHz, double frequency, float sampleRate)
{
    LadderCore core;
    core.setSampleRate (sampleRate);
    core.setMode (mode);
    core.setResonance (resonance);

    // The length is rounded down to whole blocks so runCore filters every sample: at 44100 Hz that
    // is 689 blocks, 44096 samples.
    const int length = (int) sampleRate / 64 * 64;   // about one second
    // The small amplitude keeps the saturator close to linear, so the measured gain is the
    // filter's small-signal response.
    const double amplitude = 0.01;
    const auto out = runCore (core, sine (frequency, sampleRate, amplitude, length), cutoffHz);

    // Only the second half is measured, so the filter's start-up transient does not bias the
    // amplitude.
    const int settled = length / 2;
    const int n = length - settled;
    return toDecibels (goertzelAmplitude (out.data() + settled, n, frequency, sampleRate) / amplitude);
}
}

TEST (LadderCore, FilterTypeNames)
{
    // Types 0 to 17 have names. Anything outside that range, negative or far above it, returns the
    // same fallback string.
    const struct { int type; const char* name; } cases[] = {
        { 0, "LP 0" }, { 4, "LP 4" }, { 7, "BP 2" }, { 10, "HP2 BP 2" }, { 14, "HP 4" },
        { 17, "Notch 2 BP 2" }, { 18, "no name" }, { -1, "no name" }, { 1000, "no name" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ (getFilterTypeName (c.type), c.name) << c.type;
}

TEST (LadderCore, Lp4HasUnityDcGainAndFalls24DbPerOctave)
{
    // DC: a small constant settles to itself
    LadderCore core;
    // A constant input with a cutoff well above 0 Hz must come out unchanged once settled, which
    // shows the four-pole low-pass has unity gain at DC.
    const auto dc = runCore (core, std::vector<float> (44100 / 64 * 64, 0.01f), 1000.0f);
    EXPECT_NEAR (dc.back(), 0.01f, 1e-5f);

    const float cutoff = 200.0f;
    const double atCutoff = gainDb (4, 0.0f, cutoff, 200.0, 44100.0f);
    const double octave3 = gainDb (4, 0.0f, cutoff, 1600.0, 44100.0f);
    const double octave4 = gainDb (4, 0.0f, cutoff, 3200.0, 44100.0f);
    EXPECT_NEAR (atCutoff, -12.0, 0.5);   // four poles, each -3 dB at the cutoff
    // Three and four octaves above the cutoff the response is deep in its slope, so one octave
    // there should drop 6 dB per pole.
    EXPECT_NEAR (octave3 - octave4, 24.0, 1.0);
    // a tenth of the cutoff: four poles of -10 log10 (1.01) dB each
    EXPECT_NEAR (gainDb (4, 0.0f, cutoff, 20.0, 44100.0f), -4.0 * 10.0 * std::log10 (1.01), 0.01);
}

TEST (LadderCore, HighPassModesBlockDc)
{
    // The high-pass modes must settle a constant input to zero and pass 15 kHz, far above the 1
    // kHz cutoff, at close to 0 dB.
    for (const int mode : { 11, 12, 13, 14 })
    {
        LadderCore core;
        core.setMode (mode);
        const auto out = runCore (core, std::vector<float> (44100 / 64 * 64, 0.01f), 1000.0f);
        EXPECT_NEAR (out.back(), 0.0f, 1e-6f) << getFilterTypeName (mode);
        EXPECT_NEAR (gainDb (mode, 0.0f, 1000.0f, 15000.0, 44100.0f), 0.0, 0.5) << getFilterTypeName (mode);
    }
}

TEST (LadderCore, ResponseIsTheSameAt44And96kHz)
{
    // The same cutoff and resonance must give gains within 0.5 dB at both rates near and around
    // the cutoff, so the core has to scale its coefficients to the rate set through setSampleRate.
    for (const int mode : { 4, 7, 14 })
        for (const double frequency : { 200.0, 1000.0, 2000.0, 3000.0 })
            EXPECT_NEAR (gainDb (mode, 0.5f, 1000.0f, frequency, 44100.0f),
                         gainDb (mode, 0.5f, 1000.0f, frequency, 96000.0f), 0.5)
                << getFilterTypeName (mode) << " at " << frequency << " Hz";
}

TEST (LadderCore, ResonanceRingsAtTheCutoffAndSelfOscillatesAtFullScale)
{
    const float rate = 44100.0f;
    const float cutoff = 1000.0f;

    auto impulseResponse = [&] (float resonance)
    {
        LadderCore core;
        core.setResonance (resonance);
        std::vector<float> signal (44100 / 64 * 64, 0.0f);
        // A single sample of 0.1 excites the loop, so all later output comes from the filter's own
        // ringing.
        signal[0] = 0.1f;
        return runCore (core, signal, cutoff);
    };

    // 80 % ("VCF Reson" 80 -> 0.88): rings near the cutoff and dies away
    const auto damped = impulseResponse (0.88f);
    // The ring frequency is estimated over the first 0.1 s (4410 samples), while the ringing is
    // still strong.
    const double ringFrequency = estimateFrequency (std::vector<float> (damped.begin(), damped.begin() + 4410), rate, 10);
    EXPECT_NEAR (ringFrequency, cutoff, 60.0);
    // From 0.5 s on (samples 22050 to 44065) the damped ringing must have decayed below 1e-6.
    EXPECT_LT (peak (damped.data() + 22050, 22016), 1e-6);

    // 100 % (k = 4.4): the loop sustains an oscillation at the cutoff, bounded
    // by the saturator
    const auto ringing = impulseResponse (1.1f);
    // The last 22016 samples of the 44096-sample run are checked, long after the impulse, so only
    // a self-sustained oscillation can still be there.
    const int tail = 22016;
    const float* end = ringing.data() + ringing.size() - tail;
    EXPECT_GT (rms (end, tail), 0.05);
    EXPECT_LT (peak (end, tail), 2.0);
    EXPECT_NEAR (estimateFrequency (std::vector<float> (end, end + tail), rate), cutoff, 60.0);

    // 90 % resonance (k = 3.96) is still below the threshold
    const auto below = impulseResponse (0.99f);
    // Just below the threshold, the last 4096 samples must stay under 0.01, so the oscillation
    // must not build up.
    EXPECT_LT (peak (below.data() + below.size() - 4096, 4096), 0.01);
}

TEST (LadderCore, ModeChangesClearStatesButRepeatsDoNot)
{
    LadderCore core;
    // 256 samples of 0.5 at a 200 Hz cutoff charge the filter states. The last output must exceed
    // 0.1 so that carried state is measurable in the next steps.
    auto excited = runCore (core, std::vector<float> (256, 0.5f), 200.0f);
    ASSERT_GT (excited.back(), 0.1f);

    // same mode: the states carry on
    core.setMode (4);
    float one[block] = { 0.0f }, cutoff[block];
    std::fill (cutoff, cutoff + block, 200.0f);
    // The input is all zeros, so any output here can only come from state carried across the
    // repeated setMode (4).
    core.processBlock (one, cutoff);
    EXPECT_GT (std::abs (one[0]), 0.1f);

    // new mode: cleared
    core.setMode (2);
    std::fill (one, one + block, 0.0f);
    core.processBlock (one, cutoff);
    // After a real mode change the states are cleared, so zero input must give output close to
    // zero.
    EXPECT_LT (std::abs (one[0]), 1e-12f);

    // out of range modes (above 17 or negative): stored, taps kept, states cleared
    for (const int bad : { 18, -3 })
    {
        // A fresh mode-2 core is the reference. The core under test is switched to mode 2 and then
        // to the out-of-range mode, and must then filter exactly like the reference: the stored
        // mode is the bad value, but the mode-2 taps stay and the states start from rest.
        LadderCore reference;
        reference.setMode (2);
        core.setMode (2);
        core.setMode (bad);
        EXPECT_EQ (core.getMode(), bad);
        const auto a = runCore (core, sine (300.0, 44100.0, 0.1, 1024), 700.0f);
        const auto b = runCore (reference, sine (300.0, 44100.0, 0.1, 1024), 700.0f);
        EXPECT_EQ (0, std::memcmp (a.data(), b.data(), a.size() * sizeof (float))) << bad;
    }
}

TEST (LadderCore, ResetKeepsRateAndMode)
{
    LadderCore core;
    core.setSampleRate (96000.0f);
    core.setMode (14);
    runCore (core, std::vector<float> (256, 0.5f), 300.0f);
    // reset must clear the filter states but keep rate and mode, so afterwards the core matches a
    // freshly built one set to the same rate and mode, bit for bit.
    core.reset();
    EXPECT_EQ (core.getSampleRate(), 96000.0f);
    EXPECT_EQ (core.getMode(), 14);

    LadderCore fresh;
    fresh.setSampleRate (96000.0f);
    fresh.setMode (14);
    const auto a = runCore (core, sine (440.0, 96000.0, 0.2, 512), 300.0f);
    const auto b = runCore (fresh, sine (440.0, 96000.0, 0.2, 512), 300.0f);
    EXPECT_EQ (0, std::memcmp (a.data(), b.data(), a.size() * sizeof (float)));
}

TEST (LadderCore, ExtremeCutoffsAndResonanceStayFinite)
{
    // The cutoffs include far above half the sample rate, zero, negative and NaN, and the
    // resonances include far above maxResonance and NaN. A full-scale 5 kHz sine must still give
    // only finite samples.
    for (const float cutoff : { 22050.0f, 1.0e9f, 0.0f, -100.0f, NAN })
        for (const float resonance : { 0.0f, 1.1f, 50.0f, NAN })
        {
            LadderCore core;
            core.setResonance (resonance);
            const auto out = runCore (core, sine (5000.0, 44100.0, 1.0, 4096), cutoff);
            EXPECT_TRUE (allFinite (out.data(), (int) out.size())) << cutoff << " " << resonance;
        }
}

namespace
{
/** A core per lane with its own rate, mode and resonance (the last self-oscillates). */
LadderCore laneCore (int lane)
{
    LadderCore core;
    // Every third lane runs at 96 kHz. Modes (lane * 5) % 18 give lanes 0 to 7 the modes 0, 5, 10,
    // 15, 2, 7, 12 and 17, so the lanes in one group differ in rate, mode and resonance.
    core.setSampleRate (lane % 3 == 0 ? 96000.0f : 44100.0f);
    core.setMode ((lane * 5) % 18);
    core.setResonance (lane == 7 ? LadderCore::maxResonance : 0.13f * (float) lane);
    return core;
}

/** Loud noise (the saturator bends it) and a cutoff that sweeps through the
    block, from 0 Hz to past the highest warped cutoff. */
void fillLane (std::mt19937& random, float* samples, float* cutoff)
{
    // Levels up to ±3 drive the saturator hard, and cutoffs up to 30 kHz go past half of either
    // sample rate.
    std::uniform_real_distribution<float> level (-3.0f, 3.0f), hz (0.0f, 30000.0f);
    for (int i = 0; i < block; ++i)
        samples[i] = level (random);
    const float from = hz (random), to = hz (random);
    for (int i = 0; i < block; ++i)
        cutoff[i] = from + (to - from) * (float) i / (float) block;
}
}

TEST (LadderCore, CoresSideBySideMatchEachCoreAloneOnBothVectorPaths)
{
    // Both vector widths are forced in turn. The counts cover a single lane, a partial group of
    // five and a full eight, so both the vector code and any leftover lanes are exercised.
    for (const bool wide : { true, false })
        for (const int count : { 1, 2, 5, 8 })
        {
            SCOPED_TRACE (wide ? "eight lanes at a time" : "four lanes at a time");
            SCOPED_TRACE (count);
            test::VectorPathChoice chosen (wide);
            std::vector<LadderCore> together, alone;
            for (int l = 0; l < count; ++l)
            {
                together.push_back (laneCore (l));
                alone.push_back (laneCore (l));
            }

            // A fixed seed makes the 40 blocks the same for every width and count.
            std::mt19937 random (7);
            for (int b = 0; b < 40; ++b)
            {
                float samples[LadderCore::maxLanes][block], expected[LadderCore::maxLanes][block];
                float cutoffs[LadderCore::maxLanes][block];
                LadderCore* cores[LadderCore::maxLanes];
                float* lanes[LadderCore::maxLanes];
                const float* laneCutoffs[LadderCore::maxLanes];
                for (int l = 0; l < count; ++l)
                {
                    fillLane (random, samples[l], cutoffs[l]);
                    std::memcpy (expected[l], samples[l], sizeof (expected[l]));
                    // Each lone core filters a copy of its lane first. processLanes then runs the
                    // matching cores together on the originals, and the two results must match bit
                    // for bit.
                    alone[(size_t) l].processBlock (expected[l], cutoffs[l]);
                    cores[l] = &together[(size_t) l];
                    lanes[l] = samples[l];
                    laneCutoffs[l] = cutoffs[l];
                }

                LadderCore::processLanes (cores, lanes, laneCutoffs, count);
                for (int l = 0; l < count; ++l)
                    ASSERT_EQ (0, std::memcmp (samples[l], expected[l], sizeof (expected[l]))) << "block " << b << " lane " << l;
            }
        }
}

TEST (DcBlocker, ThreeDecibelsDownAtTenHertz)
{
    for (const float rate : { 44100.0f, 96000.0f })
    {
        DcBlocker blocker;
        blocker.setSampleRate (rate);

        // Four seconds of signal rounded down to whole blocks: at 44100 Hz, 176400 samples become
        // 176384.
        const int length = (int) (rate * 4.0f) / 64 * 64;
        auto left = sine (10.0, rate, 0.5, length);
        auto right = sine (1000.0, rate, 0.5, length);
        for (int start = 0; start < length; start += block)
        {
            float* channels[] = { left.data() + start, right.data() + start };
            blocker.process (channels);
        }

        // Two seconds are left to settle, then one second is measured, which holds whole periods
        // of both the 10 Hz and the 1000 Hz tone. At 10 Hz the blocker should be 3.01 dB down, and
        // at 1000 Hz it should pass unchanged.
        const int settled = (int) rate * 2;
        const int n = (int) rate;   // whole periods of both tones
        EXPECT_NEAR (toDecibels (goertzelAmplitude (left.data() + settled, n, 10.0, rate) / 0.5), -3.01, 0.05) << rate;
        EXPECT_NEAR (toDecibels (goertzelAmplitude (right.data() + settled, n, 1000.0, rate) / 0.5), 0.0, 0.01) << rate;
    }
}

TEST (DcBlocker, OffsetDecaysAndCopiesCarryTheState)
{
    DcBlocker blocker;
    std::vector<float> passthrough (block, 1.0f);
    // Before setSampleRate has been called, processChannel leaves the samples as they are.
    blocker.processChannel (0, passthrough.data());
    EXPECT_EQ (passthrough[10], 1.0f);   // no rate yet: untouched

    blocker.setSampleRate (44100.0f);
    std::vector<float> offset (44100, 1.0f);
    // The loop stops at 44032 (688 blocks), so the last 68 samples of the vector are never
    // processed. The peak check later ends at 44032 for that reason.
    for (int start = 0; start + block <= 44032; start += block)
    {
        if (start == 2048)
        {
            // a copy taken mid-way continues exactly like the original
            DcBlocker copy = blocker;
            // Both the copy and the original process identical copies of the same block. The
            // original's output is written back so the decay carries on uninterrupted.
            std::vector<float> a (offset.begin() + start, offset.begin() + start + block), b = a;
            copy.processChannel (0, a.data());
            blocker.processChannel (0, b.data());
            EXPECT_EQ (a, b);
            std::copy (b.begin(), b.end(), offset.begin() + start);
            continue;
        }
        blocker.processChannel (0, offset.data() + start);
    }

    EXPECT_LT (std::abs (offset[4410]), 0.05f);        // 0.1 s
    // The window from 0.5 s runs 21982 samples, exactly up to the last processed sample.
    EXPECT_LT (peak (offset.data() + 22050, 21982), 1e-3);

    blocker.reset();
    std::vector<float> again (block, 1.0f);
    blocker.processChannel (0, again.data());
    // After reset the blocker starts from rest again, so a step of 1.0 first passes almost
    // unchanged before it starts to decay.
    EXPECT_GT (again[0], 0.99f);   // starts over from rest
}

TEST (DcBlocker, BothChannelsTogetherMatchEachChannelAlone)
{
    DcBlocker together, alone;
    together.setSampleRate (48000.0f);
    alone.setSampleRate (48000.0f);
    std::mt19937 random (3);
    std::uniform_real_distribution<float> level (-1.0f, 1.0f);
    for (int b = 0; b < 20; ++b)
    {
        float left[block], right[block];
        for (int i = 0; i < block; ++i)
        {
            left[i] = 0.5f + level (random);   // an offset to block
            right[i] = level (random);
        }
        float expectedLeft[block], expectedRight[block];
        std::memcpy (expectedLeft, left, sizeof (left));
        std::memcpy (expectedRight, right, sizeof (right));
        alone.processChannel (0, expectedLeft);
        alone.processChannel (1, expectedRight);

        float* channels[] = { left, right };
        // process must filter both channels as processChannel does for channels 0 and 1
        // separately, with the state of each channel kept apart.
        together.process (channels);
        ASSERT_EQ (0, std::memcmp (left, expectedLeft, sizeof (left))) << b;
        ASSERT_EQ (0, std::memcmp (right, expectedRight, sizeof (right))) << b;
    }
}

//==============================================================================
namespace
{
/** Cutoff in Hz after one block with constant modulation, smoothing restarted. */
float voiceCutoff (const VcfSettings& settings, float lfo, float env1, float env2, int velocity, int key)
{
    float lfoBlock[block], env1Block[block], env2Block[block];
    std::fill (lfoBlock, lfoBlock + block, lfo);
    std::fill (env1Block, env1Block + block, env1);
    std::fill (env2Block, env2Block + block, env2);

    VoiceFilter filter;
    // startNote restarts the cutoff smoothing, so the first block sits at the target cutoff. The
    // check on samples 0 and 63 confirms there is no glide within the block.
    filter.startNote();
    filter.computeCutoff ({ lfoBlock, env1Block, env2Block }, settings, velocity, key);
    EXPECT_EQ (filter.getCutoff()[0], filter.getCutoff()[63]);
    return filter.getCutoff()[0];
}
}

TEST (VoiceFilter, CutoffModulationInSemitones)
{
    struct Case { const char* what; float cutoff, lfoDepth, env1Depth, env2Depth, velocityDepth, keyTracking;
                  float lfo, env1, env2; int velocity, key; float expectedHz; };
    // 100 % depth is 127 semitones, so 100 * 24 / 127 means 24 semitones. The LFO counts from
    // nothing at its low point -1 to the full depth at +1, so at 0 it adds 12 semitones and
    // doubles 1000 Hz. Key tracking is measured from key 60: 100 % at key 72 adds 12 semitones,
    // and -50 % at key 84 takes 12 away. Results stay between 16 Hz and 22050 Hz: a NaN cutoff
    // ends up at the top, and NaN depths add nothing.
    const Case cases[] = {
        { "plain",            1000.0f, 0, 0, 0, 0, 0,      0.0f, 0.0f, 0.0f, 100, 60, 1000.0f },
        { "LFO low point",    1000.0f, 100, 0, 0, 0, 0,   -1.0f, 0.0f, 0.0f, 100, 60, 1000.0f },
        { "LFO 12/127 up",    1000.0f, 100.0f * 24.0f / 127.0f, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 60, 2000.0f },
        { "Env-1 half",       1000.0f, 0, 100.0f * 24.0f / 127.0f, 0, 0, 0, 0.0f, 0.5f, 0.0f, 0, 60, 2000.0f },
        { "Env-2 down",       1000.0f, 0, 0, -100.0f * 12.0f / 127.0f, 0, 0, 0.0f, 0.0f, 1.0f, 0, 60, 500.0f },
        { "velocity 100",     1000.0f, 0, 0, 0, 12.0f, 0,  0.0f, 0.0f, 0.0f, 100, 60, 2000.0f },
        { "key tracking",     1000.0f, 0, 0, 0, 0, 100.0f, 0.0f, 0.0f, 0.0f, 0, 72, 2000.0f },
        { "negative tracking",1000.0f, 0, 0, 0, 0, -50.0f, 0.0f, 0.0f, 0.0f, 0, 84, 500.0f },
        { "tiny depth skipped",1000.0f, 0.0009f, 0, 0, 0, 0, 1.0f, 0.0f, 0.0f, 0, 60, 1000.0f },
        { "clamped high",     1000.0f, 100, 0, 0, 0, 0,    1.0f, 0.0f, 0.0f, 0, 60, 22050.0f },
        { "clamped low",      20.0f, 0, 0, -100, 0, 0,     0.0f, 0.0f, 1.0f, 0, 60, 16.0f },
        { "stored cutoff 0",  0.0f, 0, 0, 0, 0, 0,         0.0f, 0.0f, 0.0f, 0, 60, 16.0f },
        { "negative cutoff",  -50.0f, 0, 0, 0, 0, 0,       0.0f, 0.0f, 0.0f, 0, 60, 16.0f },
        { "NaN cutoff",       NAN, 0, 0, 0, 0, 0,          0.0f, 0.0f, 0.0f, 0, 60, 22050.0f },
        { "NaN depth",        1000.0f, NAN, NAN, NAN, NAN, NAN, 1.0f, 1.0f, 1.0f, 100, 72, 1000.0f },
    };

    for (const auto& c : cases)
    {
        VcfSettings settings;
        settings.cutoffHz = c.cutoff;
        settings.lfoDepth = c.lfoDepth;
        settings.env1Depth = c.env1Depth;
        settings.env2Depth = c.env2Depth;
        settings.velocityDepth = c.velocityDepth;
        settings.keyTracking = c.keyTracking;
        EXPECT_NEAR (voiceCutoff (settings, c.lfo, c.env1, c.env2, c.velocity, c.key), c.expectedHz, c.expectedHz * 1e-4f) << c.what;
    }
}

TEST (VoiceFilter, CutoffGlidesBetweenBlocksAndRestartsPerNote)
{
    VcfSettings settings;
    settings.cutoffHz = 1000.0f;
    VoiceFilter filter;
    filter.startNote();
    // The first block after startNote jumps straight to 1000 Hz. Empty modulation pointers add no
    // modulation.
    filter.computeCutoff ({}, settings, 0, 60);

    settings.cutoffHz = 2000.0f;
    filter.computeCutoff ({}, settings, 0, 60);
    // one sample of a 0.95 one-pole in the note domain: 5 % of an octave
    EXPECT_NEAR (filter.getCutoff()[0], 1000.0f * std::pow (2.0f, 0.05f), 0.1f);
    // Within the block the cutoff keeps rising toward 2000 Hz without reaching it.
    EXPECT_GT (filter.getCutoff()[63], filter.getCutoff()[0]);
    EXPECT_LT (filter.getCutoff()[63], 2000.0f);

    // A new note restarts the smoothing, so the next block jumps to the current 2000 Hz target.
    filter.startNote();
    filter.computeCutoff ({}, settings, 0, 60);
    EXPECT_NEAR (filter.getCutoff()[0], 2000.0f, 0.2f);
}

TEST (VoiceFilter, FiltersBothChannelsWithTheirOwnCores)
{
    VcfSettings settings;
    settings.cutoffHz = 300.0f;
    settings.type = 14;   // HP 4

    VoiceFilter filter;
    filter.setSampleRate (48000.0f);
    // applySettings carries the type into both cores, and setSampleRate carries the rate into
    // both.
    filter.applySettings (settings);
    filter.startNote();
    EXPECT_EQ (filter.getCore (0).getMode(), 14);
    EXPECT_EQ (filter.getCore (1).getSampleRate(), 48000.0f);

    auto left = sine (3000.0, 48000.0, 0.1, 48000 / 64 * 64);
    std::vector<float> right (left.size(), 0.05f);   // DC: blocked
    for (size_t start = 0; start < left.size(); start += block)
    {
        float* channels[] = { left.data() + start, right.data() + start };
        // The cutoff has to be computed for each block before process uses it.
        filter.computeCutoff ({}, settings, 0, 60);
        filter.process (channels);
    }
    // The 3 kHz tone, a decade above the 300 Hz high-pass cutoff, keeps its full RMS of 0.1 / √2.
    EXPECT_NEAR (rms (left.data() + 24000, 24000), 0.1 / std::sqrt (2.0), 0.002);
    EXPECT_LT (std::abs (right.back()), 1e-5f);
}

TEST (LadderFilter, PreFilterFollowsTheCloudSettings)
{
    TalvoraSettings settings;
    settings.cutoffHz = 500.0f;
    settings.filterType = 4;

    const auto input = sine (4000.0, 44100.0, 0.1, 44100 / 64 * 64);

    // The lambda filters a copy in place from sample `from` onward and leaves the earlier samples
    // as input. Only the LFO pointer is given, and the envelope pointers are null.
    auto run = [&] (LadderFilter& filter, std::vector<float> signal, float lfoValue, size_t from = 0)
    {
        float lfo[block];
        std::fill (lfo, lfo + block, lfoValue);
        for (size_t start = from; start < signal.size(); start += block)
            filter.process (signal.data() + start, settings, { lfo, nullptr, nullptr });
        return signal;
    };

    // inactive: untouched
    LadderFilter off;
    // With filterActive false, the output must equal the input exactly.
    EXPECT_EQ (run (off, input, 0.0f), input);

    settings.filterActive = true;
    LadderFilter on;
    on.restartSmoothing();
    const auto filtered = run (on, input, 0.0f);
    // 4 kHz is three octaves above the 500 Hz cutoff, so the four-pole low-pass must bring it more
    // than 60 dB below the input RMS.
    EXPECT_LT (rms (filtered.data() + 22050, 22000), 0.1 * 0.7071 * std::pow (10.0, -60.0 / 20.0));

    // the LFO raises the cutoff by up to 127 semitones per 100 %
    settings.filterModLfo = 100.0f * 36.0f / 127.0f;   // LFO at +1: three octaves up
    LadderFilter modulated;
    modulated.restartSmoothing();
    const auto opened = run (modulated, input, 1.0f);
    // Three octaves above 500 Hz is 500 * 2^3 = 4000 Hz. At its own cutoff the low-pass gives -12
    // dB, as in the LadderCore test.
    EXPECT_NEAR (modulated.getCutoff()[63], 4000.0f, 1.0f);
    EXPECT_NEAR (toDecibels (goertzelAmplitude (opened.data() + 22050, 22000, 4000.0, 44100.0) / 0.1), -12.0, 0.5);

    // a copy taken mid-stream continues like the original
    settings.filterModLfo = 0.0f;
    LadderFilter original;
    original.restartSmoothing();
    auto first = input;
    // The original filters the first 640 samples (10 blocks). The copy then takes its state, and
    // both continue from sample 640 on the same input.
    run (original, std::vector<float> (first.begin(), first.begin() + 640), 0.0f);
    LadderFilter copy;
    copy.copyStateFrom (original);
    EXPECT_EQ (run (copy, input, 0.0f, 640), run (original, input, 0.0f, 640));
}

TEST (LadderFilter, ResponseFollowsTheSampleRate)
{
    TalvoraSettings settings;
    settings.filterActive = true;
    settings.cutoffHz = 1000.0f;

    for (const float rate : { 44100.0f, 96000.0f })
    {
        LadderFilter filter;
        filter.setSampleRate (rate);
        filter.restartSmoothing();
        // At 1000 Hz, the cutoff itself, both rates must give -12 dB.
        auto signal = sine (1000.0, rate, 0.01, (int) rate / 64 * 64);
        for (size_t start = 0; start < signal.size(); start += block)
            filter.process (signal.data() + start, settings, {});
        const int half = (int) rate / 2;
        // The window starts half way and stops one block early, so it stays inside the length
        // rounded down to whole blocks.
        EXPECT_NEAR (toDecibels (goertzelAmplitude (signal.data() + half, half - 64, 1000.0, rate) / 0.01), -12.0, 0.3) << rate;
    }
}

TEST (VoiceFilter, SeveralVoicesTogetherMatchEachVoiceAlone)
{
    // Runs of four voices and a voice left alone, at cutoffs of their own.
    for (const int voices : { 2, 5, 8 })
    {
        SCOPED_TRACE (voices);
        std::vector<VoiceFilter> together ((size_t) voices), alone ((size_t) voices);
        std::vector<std::vector<float>> signals, expected;
        std::vector<float*> pointers;
        for (int v = 0; v < voices; ++v)
        {
            VcfSettings settings;
            settings.cutoffHz = 200.0f + 900.0f * (float) v;
            // Types (v * 7) % 18 and resonance 20 % per voice make each voice differ in mode and
            // resonance as well as cutoff.
            settings.type = (v * 7) % 18;
            settings.resonancePercent = 20.0f * (float) v;
            for (auto* filter : { &together[(size_t) v], &alone[(size_t) v] })
            {
                filter->setSampleRate (44100.0f);
                filter->applySettings (settings);
                filter->startNote();
                // The cutoff is computed once for both copies of each voice, so both process the
                // same cutoff array.
                filter->computeCutoff ({}, settings, 100, 40 + v);
            }
            // Each voice's vector holds its two channels back to back: the first 64 samples are
            // the left channel and the next 64 the right.
            signals.push_back (sine (110.0 * (v + 1), 44100.0, 0.8, 2 * block));
            expected.push_back (signals.back());
        }

        std::vector<float*> channelPairs ((size_t) (2 * voices));
        std::vector<float**> channels ((size_t) voices);
        std::vector<VoiceFilter*> filters ((size_t) voices);
        for (int v = 0; v < voices; ++v)
        {
            channelPairs[(size_t) (2 * v)] = signals[(size_t) v].data();
            channelPairs[(size_t) (2 * v + 1)] = signals[(size_t) v].data() + block;
            channels[(size_t) v] = &channelPairs[(size_t) (2 * v)];
            filters[(size_t) v] = &together[(size_t) v];

            float* own[] = { expected[(size_t) v].data(), expected[(size_t) v].data() + block };
            alone[(size_t) v].process (own);
        }
        // processTogether gets, for each voice, a pointer to its pair of channel pointers, and
        // must give the same bits as each voice processing alone.
        VoiceFilter::processTogether (filters.data(), channels.data(), voices);

        for (int v = 0; v < voices; ++v)
            EXPECT_EQ (signals[(size_t) v], expected[(size_t) v]) << "voice " << v;
    }
}
