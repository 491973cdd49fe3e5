/*
 * Checks the wavetable oscillator's pitch, table choice and shape-driven sync by rendering it
 * block by block through helpers that feed constant per-sample pitch and shape arrays. Every
 * render goes through one static bank that is rebuilt whenever a different sample rate is
 * requested, so a test uses its tables before asking for another rate. A plain interpolating
 * reader built on the oscillator's own table choice is the reference for shape zero. The other
 * tests check periodicity, harmonics, the shape cutoff near C8, bounded output on bad input, and
 * identical output from the eight- and four-sample paths.
 */
#include "engine/dsp/VectorOps.h"
#include "engine/dsp/WavetableOscillator.h"
#include "support/SignalAnalysis.h"
#include "support/VectorPathChoice.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace talvora;
using namespace talvora::test;

namespace
{
// Samples per render call: the pitch and shape arrays hold one value per sample of a block, and
// output advances in steps of this size.
constexpr int block = 64;

WavetableBank& bankFor (float sampleRate)
{
    // Shared by every test in the file. Rebuilding for a new rate writes into the same table
    // storage, so tables taken earlier from it then hold the new rate's contents.
    static WavetableBank bank;
    if (! bank.isBuilt() || bank.getSampleRate() != sampleRate)
        bank.build (sampleRate);
    return bank;
}

/** Renders `blocks` blocks at a constant pitch and shape. */
std::vector<float> renderConstant (WavetableOscillator& osc, float note, float shape, int blocks)
{
    float pitch[block], shapes[block];
    std::fill (pitch, pitch + block, note);
    std::fill (shapes, shapes + block, shape);

    // The same pitch and shape arrays are passed for every block, so the oscillator sees one
    // constant value for the whole render; e.g. 200 blocks give 12800 samples.
    std::vector<float> out ((size_t) blocks * block);
    for (int b = 0; b < blocks; ++b)
        osc.render (pitch, shapes, out.data() + b * block);
    return out;
}

std::vector<float> renderWaveform (int waveform, float sampleRate, float note, float shape, int blocks)
{
    WavetableOscillator osc;
    osc.reset (sampleRate);
    // The reference stays meaningful only until the static bank is rebuilt for another rate, which
    // is why each render fetches it right before use.
    osc.setWavetable (&bankFor (sampleRate).getWavetable (waveform));
    return renderConstant (osc, note, shape, blocks);
}

/** A plain single-phase table oscillator with the same table choice. */
std::vector<float> renderPlainRead (int waveform, float sampleRate, float note, int blocks)
{
    const auto& table = bankFor (sampleRate).getWavetable (waveform);
    float pitch[block], frequency[block];
    std::fill (pitch, pitch + block, note);
    // Turns the note into Hz as 8.175799 * exp(note * 0.057762265), the mapping whose inverse the
    // sync tests use to pick a 100 Hz note.
    VectorOps::copyScaled (frequency, pitch, 0.057762265f);
    VectorOps::copyExp (frequency, frequency);
    VectorOps::scale (frequency, 8.175799f);

    // Uses the oscillator's own table choice at this frequency, so any difference from the
    // oscillator comes from how it reads, not from which tables it reads.
    const auto choice = WavetableOscillator::chooseTables (frequency[0]);
    const float* lower = table.getTable (choice.lower);
    const float* upper = table.getTable (choice.upper);
    // Linear interpolation with both indices masked to 8192 samples, so a phase just below 8192
    // takes its second point from sample 0.
    auto lerp = [] (const float* t, float p)
    {
        const int i = (int) p;
        const float f = p - (float) i;
        return t[i & 8191] + f * (t[(i + 1) & 8191] - t[i & 8191]);
    };

    // float phase steps as in the oscillator, so both drift alike
    const float step = 8192.0f / sampleRate * frequency[0];
    std::vector<float> out ((size_t) blocks * block);
    float phase = 0.0f;
    for (auto& sample : out)
    {
        // Crossfades the lower and upper tables by the choice's weight, the blend the table-choice
        // test describes.
        sample = lerp (lower, phase) * (1.0f - choice.weight) + lerp (upper, phase) * choice.weight;
        phase += step;
        // One subtraction is enough because every note read this way here steps far less than 8192
        // per sample, e.g. about 490 at note 100.
        if (phase >= 8192.0f)
            phase -= 8192.0f;
    }
    return out;
}
}

TEST (WavetableOscillator, TableChoiceFollowsTheSlaveFrequency)
{
    struct Case { float frequency; int lower; int upper; float weight; };
    // Note 69 is 57 semitones above C0 (note 12), four whole octaves plus nine semitones, so
    // tables 4 and 5 are mixed with weight 9/12. Frequencies at or below C0 stay on table 0 with
    // no fade, and 20000 Hz clamps both tables to 9.
    const Case cases[] = {
        { 440.0f, 4, 5, 9.0f / 12.0f },     // note 69
        { 16.3516f, 0, 1, 0.0f },           // C0
        { 10.0f, 0, 0, 0.0f },              // below C0: table 0, no fade
        { 0.0f, 0, 0, 0.0f },
        { 20000.0f, 9, 9, 3.0f / 12.0f },   // above the top octave
    };

    for (const auto& c : cases)
    {
        const auto choice = WavetableOscillator::chooseTables (c.frequency);
        EXPECT_EQ (choice.lower, c.lower) << c.frequency;
        EXPECT_EQ (choice.upper, c.upper) << c.frequency;
        EXPECT_FLOAT_EQ (choice.weight, c.weight) << c.frequency;
    }
}

TEST (WavetableOscillator, Note69SawPlays440HzAtEveryRate)
{
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        // Two seconds of audio at each rate, e.g. 1378 blocks or 88192 samples at 44100 Hz.
        const int blocks = (int) (2.0f * rate / block);
        const auto out = renderWaveform (Wavetable::saw, rate, 69.0f, 0.0f, blocks);
        const double frequency = estimateFrequency (out, rate, 256);
        // The pitch error is measured in cents and must stay within 0.1 cent of 440 Hz.
        EXPECT_NEAR (1200.0 * std::log2 (frequency / 440.0), 0.0, 0.1) << rate;
        EXPECT_TRUE (allFinite (out.data(), (int) out.size()));
    }
}

TEST (WavetableOscillator, ShapeZeroEqualsPlainTableRead)
{
    struct Case { int waveform; float note; };
    // Three waveforms, a fractional note, a high note and note 0, whose roughly 8.18 Hz lies below
    // C0 and so reads table 0 unfaded.
    const Case cases[] = { { Wavetable::saw, 69.0f }, { Wavetable::square, 40.3f }, { Wavetable::triangle, 100.0f },
                           { Wavetable::saw, 0.0f } /* slave below C0 */ };

    for (const auto& c : cases)
    {
        const auto synced = renderWaveform (c.waveform, 44100.0f, c.note, 0.0f, 200);
        const auto plain = renderPlainRead (c.waveform, 44100.0f, c.note, 200);

        double worst = 0.0;
        for (size_t i = 0; i < synced.size(); ++i)
            worst = std::max (worst, (double) std::abs (synced[i] - plain[i]));
        // Shape zero must reproduce the plain read to within 1e-4 on each of the 12800 samples.
        EXPECT_LT (worst, 1e-4) << "waveform " << c.waveform << " note " << c.note;
    }
}

TEST (WavetableOscillator, IntegerSyncRatiosGiveThatHarmonic)
{
    // 4^shape: shape 0.5 -> ratio 2, shape 1 -> ratio 4. Both grains then read
    // the sine at the ratio times the master phase, whatever the window.
    const float rate = 44100.0f;
    // This note gives 100 Hz, 441 samples per period at 44100 Hz, so the Goertzel frequencies at
    // multiples of 100 Hz fit whole cycles in one second.
    const float note = 12.0f * std::log2 (100.0f / 8.175799f);
    struct Case { float shape; double harmonic; };

    for (const Case c : { Case { 0.5f, 2.0 }, Case { 1.0f, 4.0 } })
    {
        const auto out = renderWaveform (Wavetable::sine, rate, note, c.shape, 691);
        // 691 blocks are 44224 samples. Skipping the first block still leaves room for exactly one
        // second of analysis.
        const int n = 44100;
        EXPECT_NEAR (goertzelAmplitude (out.data() + 64, n, 100.0 * c.harmonic, rate), 1.0, 0.01) << c.shape;
        // The master's own 100 Hz must be absent, showing the output follows the ratio and not the
        // master pitch.
        EXPECT_LT (goertzelAmplitude (out.data() + 64, n, 100.0, rate), 0.01) << c.shape;
    }
}

TEST (WavetableOscillator, FractionalSyncRepeatsWithTheMasterPeriod)
{
    const float rate = 44100.0f;
    const float note = 12.0f * std::log2 (100.0f / 8.175799f);   // 441 samples per period
    const auto out = renderWaveform (Wavetable::saw, rate, note, 0.3f, 100);

    double worst = 0.0, level = 0.0;
    // Starts after 1000 samples and compares each sample with the one a master period later. The
    // level check keeps a near-silent output from passing.
    for (size_t i = 1000; i + 441 < out.size(); ++i)
    {
        worst = std::max (worst, (double) std::abs (out[i + 441] - out[i]));
        level = std::max (level, (double) std::abs (out[i]));
    }
    EXPECT_LT (worst, 0.02);
    EXPECT_GT (level, 0.5);

    // ... and it is not the plain saw
    const auto plain = renderWaveform (Wavetable::saw, rate, note, 0.0f, 100);
    double difference = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
        difference = std::max (difference, (double) std::abs (out[i] - plain[i]));
    // A difference above 0.3 from the shape-zero render shows shape 0.3 really changes the saw.
    EXPECT_GT (difference, 0.3);
}

TEST (WavetableOscillator, ShapeHasNoEffectFromC8Up)
{
    // Notes from 108 up, including ones far past the top table, must match shape zero bit for bit.
    for (const float note : { 108.0f, 115.0f, 130.0f })
    {
        const auto shaped = renderWaveform (Wavetable::saw, 44100.0f, note, 1.0f, 50);
        const auto plain = renderWaveform (Wavetable::saw, 44100.0f, note, 0.0f, 50);
        for (size_t i = 0; i < shaped.size(); ++i)
            ASSERT_EQ (shaped[i], plain[i]) << "note " << note << " sample " << i;
    }

    // one semitone lower the shaping is still (slightly) there
    const auto shaped = renderWaveform (Wavetable::saw, 44100.0f, 107.0f, 1.0f, 50);
    const auto plain = renderWaveform (Wavetable::saw, 44100.0f, 107.0f, 0.0f, 50);
    double difference = 0.0;
    for (size_t i = 0; i < shaped.size(); ++i)
        difference = std::max (difference, (double) std::abs (shaped[i] - plain[i]));
    EXPECT_GT (difference, 1e-3);
}

TEST (WavetableOscillator, ExtremePitchAndBadInputsStayBounded)
{
    WavetableOscillator osc;
    osc.reset (44100.0f);
    osc.setWavetable (&bankFor (44100.0f).getWavetable (Wavetable::saw));

    // The same oscillator takes each note in turn, so each case also starts from whatever phase
    // the previous, possibly non-finite, pitch left behind.
    const float notes[] = { 200.0f, 300.0f, 1.0e9f, -1.0e9f, NAN, INFINITY };
    for (const float note : notes)
    {
        const auto out = renderConstant (osc, note, 0.7f, 40);
        EXPECT_TRUE (allFinite (out.data(), (int) out.size())) << note;
        EXPECT_LE (peak (out.data(), (int) out.size()), 1.5) << note;
        // The master phase must stay wrapped into [0, 8192) even after NaN or infinite pitch.
        EXPECT_GE (osc.getMasterPhase(), 0.0f) << note;
        EXPECT_LT (osc.getMasterPhase(), 8192.0f) << note;
    }

    const auto out = renderConstant (osc, 60.0f, NAN, 4);
    EXPECT_TRUE (allFinite (out.data(), (int) out.size()));

    // An oscillator that was never reset and has no wavetable must render exact silence.
    WavetableOscillator silent;
    const auto none = renderConstant (silent, 60.0f, 0.0f, 2);
    EXPECT_EQ (peak (none.data(), (int) none.size()), 0.0);
}

TEST (WavetableOscillator, EightAndFourSampleReadsAgree)
{
    // Asks whether an eight-sample path exists before trying to compare the two paths.
    if (! test::VectorPathChoice (true).wideAvailable)
        GTEST_SKIP() << "this processor has no eight-sample path";

    // Low and high keys (table fades, shaping fading out above C7), full sync,
    // a waveform per row, and bad inputs.
    struct Case { int waveform; float note, shape; };
    for (auto c : { Case { Wavetable::saw, 33.0f, 0.0f }, Case { Wavetable::saw, 61.5f, 0.6f },
                    Case { Wavetable::square, 96.0f, 1.0f }, Case { Wavetable::square, 110.0f, 0.3f },
                    Case { Wavetable::saw, 1.0e9f, 0.7f }, Case { Wavetable::saw, 60.0f, NAN } })
    {
        SCOPED_TRACE (::testing::Message() << "note " << c.note << " shape " << c.shape);
        std::vector<float> rendered[2];
        for (int path = 0; path < 2; ++path)
        {
            // The choice object lives through the render below, so each pass renders entirely
            // under one path.
            test::VectorPathChoice chosen (path == 0);
            rendered[path] = renderWaveform (c.waveform, 44100.0f, c.note, c.shape, 30);
        }
        // Exact equality: the two paths must produce identical floats, and the peak check keeps
        // two silent renders from passing.
        EXPECT_EQ (rendered[0], rendered[1]);
        EXPECT_GT (peak (rendered[0].data(), (int) rendered[0].size()), 0.01);
    }
}
