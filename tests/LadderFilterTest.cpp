/*
 * Checks LadderCore's named filter types, frequency response, resonance, mode changes and reset,
 * and DcBlocker's corner and copied state, by feeding generated signals through them in 64-sample
 * blocks. runCore processes in place with a constant cutoff. gainDb builds a new core for each
 * call, so every measurement starts from rest. It sends a small sine for about a second and
 * measures only the second half with a Goertzel amplitude. Bit-for-bit comparisons with memcmp
 * show that a changed or reset core behaves exactly like a fresh one.
 */
#include "engine/dsp/DcBlocker.h"
#include "engine/dsp/LadderCore.h"
#include "support/SignalAnalysis.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace talvora;
using namespace talvora::test;

namespace
{
// processBlock takes no length, so each call covers exactly this many samples and the cutoff array
// must hold as many; every signal length here is rounded down to a multiple of it.
constexpr int block = 64;

/** Runs a signal through a core at a constant cutoff, block by block. */
std::vector<float> runCore (LadderCore& core, std::vector<float> signal, float cutoffHz)
{
    float cutoff[block];
    std::fill (cutoff, cutoff + block, cutoffHz);
    // Samples after the last whole block are returned unprocessed; 1024 is 16 whole blocks, while
    // 4096 and 256 also divide evenly.
    for (size_t start = 0; start + block <= signal.size(); start += block)
        core.processBlock (signal.data() + start, cutoff);
    return signal;
}

std::vector<float> sine (double frequency, double sampleRate, double amplitude, int length)
{
    std::vector<float> out ((size_t) length);
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = (float) (amplitude * std::sin (2.0 * M_PI * frequency * i / sampleRate));
    return out;
}

/** Steady-state gain in dB of a mode at one frequency (small signal). */
double gainDb (int mode, float resonance, float cutoffHz, double frequency, float sampleRate)
{
    LadderCore core;
    core.setSampleRate (sampleRate);
    core.setMode (mode);
    core.setResonance (resonance);

    // Rounded down to whole blocks: 44100 gives 689 * 64 = 44096 samples, and 96000 stays 96000.
    const int length = (int) sampleRate / 64 * 64;   // about one second
    const double amplitude = 0.01;
    const auto out = runCore (core, sine (frequency, sampleRate, amplitude, length), cutoffHz);

    // The first half holds the filter's transient; at 44.1 kHz the measured half is 44096 - 22048
    // = 22048 samples.
    const int settled = length / 2;
    const int n = length - settled;
    // Dividing by the input amplitude makes 0 dB mean unity gain at that frequency.
    return toDecibels (goertzelAmplitude (out.data() + settled, n, frequency, sampleRate) / amplitude);
}
}

TEST (LadderCore, FilterTypeNames)
{
    // Types 18, -1 and 1000 lie outside the named range and must all give the same fallback
    // string.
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
    // 44096 samples of a constant 0.01, so the last sample shows the settled DC gain.
    const auto dc = runCore (core, std::vector<float> (44100 / 64 * 64, 0.01f), 1000.0f);
    EXPECT_NEAR (dc.back(), 0.01f, 1e-5f);

    const float cutoff = 200.0f;
    const double atCutoff = gainDb (4, 0.0f, cutoff, 200.0, 44100.0f);
    const double octave3 = gainDb (4, 0.0f, cutoff, 1600.0, 44100.0f);
    const double octave4 = gainDb (4, 0.0f, cutoff, 3200.0, 44100.0f);
    EXPECT_NEAR (atCutoff, -12.0, 0.5);   // four poles, each -3 dB at the cutoff
    // 1600 and 3200 Hz are three and four octaves above the 200 Hz cutoff, far enough out that one
    // octave costs the full slope.
    EXPECT_NEAR (octave3 - octave4, 24.0, 1.0);
    // a tenth of the cutoff: four poles of -10 log10 (1.01) dB each
    EXPECT_NEAR (gainDb (4, 0.0f, cutoff, 20.0, 44100.0f), -4.0 * 10.0 * std::log10 (1.01), 0.01);
}

TEST (LadderCore, HighPassModesBlockDc)
{
    // The high-pass modes must settle a constant input to zero and pass 15 kHz, far above the 1
    // kHz cutoff, at unity gain.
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
    // Cutoff and resonance are fixed, so any gain difference between the rates comes from the
    // sample rate alone.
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

    // An impulse of 0.1 at sample 0 followed by silence, 44096 samples in all.
    auto impulseResponse = [&] (float resonance)
    {
        LadderCore core;
        core.setResonance (resonance);
        std::vector<float> signal (44100 / 64 * 64, 0.0f);
        signal[0] = 0.1f;
        return runCore (core, signal, cutoff);
    };

    // 80 % ("VCF Reson" 80 -> 0.88): rings near the cutoff and dies away
    const auto damped = impulseResponse (0.88f);
    // The ring is measured over the first 4410 samples, a tenth of a second, while it is still
    // strong.
    const double ringFrequency = estimateFrequency (std::vector<float> (damped.begin(), damped.begin() + 4410), rate, 10);
    EXPECT_NEAR (ringFrequency, cutoff, 60.0);
    // 22050 + 22016 = 44066 stays within the 44096 samples, so this covers nearly the whole second
    // half.
    EXPECT_LT (peak (damped.data() + 22050, 22016), 1e-6);

    // 100 % (k = 4.4): the loop sustains an oscillation at the cutoff, bounded
    // by the saturator
    const auto ringing = impulseResponse (1.1f);
    const int tail = 22016;
    // The tail starts at 44096 - 22016 = 22080, after the oscillation has had time to build up.
    const float* end = ringing.data() + ringing.size() - tail;
    EXPECT_GT (rms (end, tail), 0.05);
    EXPECT_LT (peak (end, tail), 2.0);
    EXPECT_NEAR (estimateFrequency (std::vector<float> (end, end + tail), rate), cutoff, 60.0);

    // 90 % resonance (k = 3.96) is still below the threshold
    const auto below = impulseResponse (0.99f);
    // The last 4096 samples must have died away below 0.01 rather than sustaining.
    EXPECT_LT (peak (below.data() + below.size() - 4096, 4096), 0.01);
}

TEST (LadderCore, ModeChangesClearStatesButRepeatsDoNot)
{
    LadderCore core;
    // Four blocks of 0.5 at 200 Hz leave the filter states charged.
    auto excited = runCore (core, std::vector<float> (256, 0.5f), 200.0f);
    ASSERT_GT (excited.back(), 0.1f);

    // same mode: the states carry on
    core.setMode (4);
    // A silent block: any output can only come from the stored states.
    float one[block] = { 0.0f }, cutoff[block];
    std::fill (cutoff, cutoff + block, 200.0f);
    core.processBlock (one, cutoff);
    EXPECT_GT (std::abs (one[0]), 0.1f);

    // new mode: cleared
    core.setMode (2);
    std::fill (one, one + block, 0.0f);
    core.processBlock (one, cutoff);
    // With zero input, a near-zero first sample shows the states were cleared by the mode change.
    EXPECT_LT (std::abs (one[0]), 1e-12f);

    // out of range modes (above 17 or negative): stored, taps kept, states cleared
    for (const int bad : { 18, -3 })
    {
        // The reference is a fresh mode-2 core. Matching it bit for bit shows that an out-of-range
        // mode clears the states and keeps mode 2's taps.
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
    // reset must clear the states but keep the 96 kHz rate and mode 14.
    core.reset();
    EXPECT_EQ (core.getSampleRate(), 96000.0f);
    EXPECT_EQ (core.getMode(), 14);

    LadderCore fresh;
    fresh.setSampleRate (96000.0f);
    fresh.setMode (14);
    const auto a = runCore (core, sine (440.0, 96000.0, 0.2, 512), 300.0f);
    const auto b = runCore (fresh, sine (440.0, 96000.0, 0.2, 512), 300.0f);
    // Bitwise equality with a fresh core of the same rate and mode shows no state survived the
    // reset.
    EXPECT_EQ (0, std::memcmp (a.data(), b.data(), a.size() * sizeof (float)));
}

TEST (LadderCore, ExtremeCutoffsAndResonanceStayFinite)
{
    // Cutoffs include zero, negative, huge and NaN values. Resonance runs up to 50 and NaN, and
    // each pair gets its own core.
    for (const float cutoff : { 22050.0f, 1.0e9f, 0.0f, -100.0f, NAN })
        for (const float resonance : { 0.0f, 1.1f, 50.0f, NAN })
        {
            LadderCore core;
            core.setResonance (resonance);
            // A full-scale 5 kHz sine drives the saturating loop hard.
            const auto out = runCore (core, sine (5000.0, 44100.0, 1.0, 4096), cutoff);
            EXPECT_TRUE (allFinite (out.data(), (int) out.size())) << cutoff << " " << resonance;
        }
}

TEST (DcBlocker, ThreeDecibelsDownAtTenHertz)
{
    for (const float rate : { 44100.0f, 96000.0f })
    {
        DcBlocker blocker;
        blocker.setSampleRate (rate);

        // Four seconds rounded down to whole blocks: 176400 becomes 176384 at 44.1 kHz, and 384000
        // stays as it is.
        const int length = (int) (rate * 4.0f) / 64 * 64;
        auto left = sine (10.0, rate, 0.5, length);
        auto right = sine (1000.0, rate, 0.5, length);
        for (int start = 0; start < length; start += block)
        {
            // process takes one block pointer per channel: left carries the 10 Hz tone and right
            // the 1 kHz tone.
            float* channels[] = { left.data() + start, right.data() + start };
            blocker.process (channels);
        }

        // The first two seconds let the 10 Hz corner settle.
        const int settled = (int) rate * 2;
        const int n = (int) rate;   // whole periods of both tones
        // -3.01 dB is half power, so 10 Hz must sit at the corner while 1 kHz passes at unity.
        EXPECT_NEAR (toDecibels (goertzelAmplitude (left.data() + settled, n, 10.0, rate) / 0.5), -3.01, 0.05) << rate;
        EXPECT_NEAR (toDecibels (goertzelAmplitude (right.data() + settled, n, 1000.0, rate) / 0.5), 0.0, 0.01) << rate;
    }
}

TEST (DcBlocker, OffsetDecaysAndCopiesCarryTheState)
{
    DcBlocker blocker;
    std::vector<float> passthrough (block, 1.0f);
    blocker.processChannel (0, passthrough.data());
    // The sample rate is not set yet, so processing leaves the block as it was.
    EXPECT_EQ (passthrough[10], 1.0f);   // no rate yet: untouched

    blocker.setSampleRate (44100.0f);
    std::vector<float> offset (44100, 1.0f);
    // 44032 = 688 blocks; the last 68 of the 44100 samples are never processed.
    for (int start = 0; start + block <= 44032; start += block)
    {
        // 2048 is the start of block 32.
        if (start == 2048)
        {
            // a copy taken mid-way continues exactly like the original
            DcBlocker copy = blocker;
            std::vector<float> a (offset.begin() + start, offset.begin() + start + block), b = a;
            copy.processChannel (0, a.data());
            blocker.processChannel (0, b.data());
            EXPECT_EQ (a, b);
            // Writes the original's output back so the offset run continues unbroken.
            std::copy (b.begin(), b.end(), offset.begin() + start);
            continue;
        }
        blocker.processChannel (0, offset.data() + start);
    }

    EXPECT_LT (std::abs (offset[4410]), 0.05f);        // 0.1 s
    // 22050 + 21982 = 44032, so this checks right up to the end of the processed samples.
    EXPECT_LT (peak (offset.data() + 22050, 21982), 1e-3);

    blocker.reset();
    std::vector<float> again (block, 1.0f);
    blocker.processChannel (0, again.data());
    // After reset, a step of 1.0 passes almost unchanged again, as it would for a blocker at rest.
    EXPECT_GT (again[0], 0.99f);   // starts over from rest
}
