/*
 * Tests the drive effect: DriveChannel's table-driven gain, bias, shape and normaliser curves and
 * its two nonlinearities, the DriveTables and DriveOversampler tables behind them, and
 * DriveEffect's stereo wrapper with its drive glide, bypass, latency and rest-on-silence handling.
 * Channels are fed in 64-sample blocks through runChannel, and levels are measured with the
 * support helpers peak, rms and a Goertzel amplitude. Positive drive selects the soft clipper and
 * negative drive the rectifier, and the drive's magnitude times 5.11 picks the table entry the
 * expected values come from.
 */
#include "engine/dsp/DriveEffect.h"
#include "engine/dsp/DriveOversampler.h"
#include "engine/dsp/DriveTables.h"
#include "support/SignalAnalysis.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace talvora;
using namespace talvora::test;

namespace
{
// Every process call in these tests hands over exactly this many samples per channel.
constexpr int block = 64;

// The signal is taken by value and processed in place. A trailing partial block is left
// unprocessed, so callers pass lengths rounded down to a multiple of 64, e.g. 44100 / 64 * 64 =
// 44096.
std::vector<float> runChannel (DriveChannel& channel, std::vector<float> signal)
{
    for (size_t start = 0; start + block <= signal.size(); start += block)
        channel.process (signal.data() + start, signal.data() + start);
    return signal;
}

/** Small-signal gain of a channel at one frequency, in dB. */
double channelGainDb (float drive, double frequency)
{
    // A bare channel takes its drive at once, so only the filters' start-up has to pass before
    // measuring.
    DriveChannel channel;
    channel.setDrive (drive);
    // 0.01 keeps the signal small enough that the nonlinearity acts as its slope at zero.
    const double amplitude = 0.01;
    const auto out = runChannel (channel, sine (frequency, 44100.0, amplitude, 44100 / 64 * 64));
    // Only the last 22050 samples (half a second) are measured, well clear of the start. The
    // measured amplitude divided by the input amplitude is the linear gain.
    return toDecibels (goertzelAmplitude (out.data() + out.size() - 22050, 22050, frequency, 44100.0) / amplitude);
}
}

TEST (Drive, CurvesHitTheirFixedPoints)
{
    // |drive| = entry / 5.11 for the entries 0, 51, 102, 255, 511
    struct Knot { int entry; double gain, bias, rectifierNorm, shape, clipperNorm; };
    // Expected curve values at each table entry. Entry 0 gives unity normalisers, unity shape and
    // a bias of -1.
    const Knot knots[] = {
        { 0,   0.0,      -1.0,      1.0,     1.0,     1.0 },
        { 51,  0.401575, -0.906433, 1.19566, 5.43368, 1.58047 },
        { 102, 0.80315,  -0.812867, 1.10532, 6.20061, 1.89496 },
        { 255, 1.98452,  -0.532167, 1.90789, 7.22222, 3.43795 },
        { 511, 7.90053,  -0.0625,   7.38995, 8.0,     3.62178 },
    };

    // Relative tolerance of 2e-4 for values above 1, absolute below.
    auto near = [] (double actual, double expected) { return std::abs (actual - expected) <= 2e-4 * std::max (1.0, std::abs (expected)); };

    for (const auto& k : knots)
    {
        // Entry 511 is reached with drive exactly 100 rather than through the division.
        const float magnitude = k.entry == 511 ? 100.0f : (float) (k.entry / 5.11);
        DriveChannel positive, negative;
        positive.setDrive (magnitude);
        negative.setDrive (-magnitude);

        EXPECT_PRED2 (near, positive.getGain(), k.gain) << k.entry;
        // The wet target is the reciprocal of the normaliser, so the wet path is scaled down by
        // it.
        EXPECT_PRED2 (near, 1.0 / positive.getWetTarget(), k.clipperNorm) << k.entry;
        EXPECT_EQ (positive.getCurve(), DriveChannel::softClipper);

        // At entry 0 the negative channel gets drive -0, so the rectifier checks run only for
        // entries above 0.
        if (k.entry > 0)
        {
            EXPECT_PRED2 (near, negative.getGain(), k.gain) << k.entry;
            EXPECT_PRED2 (near, negative.getBias(), k.bias) << k.entry;
            EXPECT_PRED2 (near, negative.getShape(), k.shape) << k.entry;
            EXPECT_PRED2 (near, 1.0 / negative.getWetTarget(), k.rectifierNorm) << k.entry;
            EXPECT_EQ (negative.getCurve(), DriveChannel::rectifier);
        }
    }

    // the gain is entry / 127 below 127 and the dry signal fades out there
    DriveChannel channel;
    channel.setDrive (10.0f);
    // Drive 10 is entry 51.1: gain 51.1 / 127 ≈ 0.402, dry gain cos(0.402 · π/2) ≈ 0.807.
    EXPECT_NEAR (channel.getGain(), 51.1 / 127.0, 1e-5);
    EXPECT_NEAR (channel.getDryGain(), std::cos (51.1 / 127.0 * M_PI / 2.0), 1e-5);
    // 24.8 · 5.11 ≈ 126.7 is still below entry 127, so some dry signal remains; 25 · 5.11 = 127.75
    // is past it, so the dry gain is exactly 0.
    channel.setDrive (24.8f);
    EXPECT_GT (channel.getDryGain(), 0.0f);
    channel.setDrive (25.0f);
    EXPECT_EQ (channel.getDryGain(), 0.0f);
}

TEST (Drive, ReconstructedCurvesAreSmoothAndKeepTheirShape)
{
    const auto& t = DriveTables::get();

    // Each entry is compared with its predecessor: gain and bias rise strictly, shape and clipper
    // normaliser never fall.
    for (int e = 1; e < DriveTables::size; ++e)
    {
        EXPECT_GT (t.gain[e], t.gain[e - 1]) << e;
        EXPECT_GT (t.bias[e], t.bias[e - 1]) << e;
        EXPECT_GE (t.shape[e], t.shape[e - 1]) << e;
        EXPECT_GE (t.clipperNormaliser[e], t.clipperNormaliser[e - 1]) << e;
        // no jumps: neighbours differ by far less than the curve's range
        EXPECT_LT (std::abs (t.gain[e] - t.gain[e - 1]), 0.05f) << e;
        EXPECT_LT (std::abs (t.rectifierNormaliser[e] - t.rectifierNormaliser[e - 1]), 0.05f) << e;
        EXPECT_LT (std::abs (t.shape[e] - t.shape[e - 1]), 0.2f) << e;
    }

    // the rectifier normaliser peaks near 51, dips near 102, and never
    // overshoots the fixed points in between
    for (int e = 0; e <= 102; ++e)
        EXPECT_LE (t.rectifierNormaliser[e], 1.19566f + 1e-5f) << e;
    // Between 51 and 255 the rectifier normaliser stays at or above its value at 102.
    for (int e = 51; e <= 255; ++e)
        EXPECT_GE (t.rectifierNormaliser[e], 1.10532f - 1e-5f) << e;
    // Checks that the peak at 51 and the dip at 102 are real extremes, not flat stretches.
    EXPECT_GT (t.rectifierNormaliser[51], t.rectifierNormaliser[80]);
    EXPECT_LT (t.rectifierNormaliser[102], t.rectifierNormaliser[150]);
}

TEST (Drive, NonlinearitiesMeetAtTheirJoins)
{
    // Slope 2 up to 1/3 (0.1 gives 0.2), a curved section up to 2/3, then held at 1; negative
    // inputs mirror positive ones.
    const struct { float in, out; } clipper[] = {
        { 0.0f, 0.0f }, { 0.1f, 0.2f }, { 1.0f / 3.0f, 2.0f / 3.0f }, { 0.5f, 2.75f / 3.0f },
        { 2.0f / 3.0f, 1.0f }, { 5.0f, 1.0f }, { -1.0f / 3.0f, -2.0f / 3.0f }, { -0.5f, -2.75f / 3.0f },
    };
    for (const auto& c : clipper)
        EXPECT_NEAR (DriveChannel::softClip (c.in), c.out, 1e-6f) << c.in;

    // The curve is continuous at both joins: the outputs 2e-6 apart in input differ by less than
    // 1e-5.
    for (const float join : { 1.0f / 3.0f, 2.0f / 3.0f })
        EXPECT_NEAR (DriveChannel::softClip (join - 1e-6f), DriveChannel::softClip (join + 1e-6f), 1e-5f);

    // drive -100: knee -0.0625, shape 8
    const float a = -0.0625f, k = 8.0f;
    // With a = -0.0625 and k = 8: exp(-0.5) ≈ 0.6065, so offset ≈ -0.0625 / 0.3935 ≈ -0.1588, the
    // level very negative inputs settle to.
    const float offset = a / (1.0f - std::exp (k * a));
    // Zero input gives zero output, so silence adds no DC.
    EXPECT_NEAR (DriveChannel::rectify (0.0f, a, k, offset), 0.0f, 1e-6f);
    EXPECT_NEAR (DriveChannel::rectify (-20.0f, a, k, offset), -0.15884f, 1e-4f);
    // Far positive inputs pass through less a fixed 0.0963.
    EXPECT_NEAR (DriveChannel::rectify (10.0f, a, k, offset) - 10.0f, -0.0963f, 1e-3f);
    // At the knee itself the output is offset + 1/k ≈ -0.0338.
    EXPECT_NEAR (DriveChannel::rectify (a, a, k, offset), offset + 1.0f / k, 1e-7f);
    // Just either side of the knee the output stays within 5 × step of the knee value, so the two
    // branches join without a jump.
    for (const float step : { 1e-7f, 1e-5f, 1e-3f })
    {
        EXPECT_NEAR (DriveChannel::rectify (a + step, a, k, offset), offset + 1.0f / k, 5.0f * step);
        EXPECT_NEAR (DriveChannel::rectify (a - step, a, k, offset), offset + 1.0f / k, 5.0f * step);
    }
    // A huge negative input still yields a finite value.
    EXPECT_TRUE (std::isfinite (DriveChannel::rectify (-1.0e6f, a, k, offset)));
}

TEST (Drive, ZeroDrivePassesTheSignalBitExactEightSamplesLate)
{
    DriveEffect drive;
    // Settings are { enabled, drive }.
    drive.setSettings ({ true, 0.0f });

    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    // 50 blocks of noise; the right channel is a quarter as loud so the channels differ.
    std::vector<float> left (64 * 50), right (64 * 50);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = noise (random);
        right[i] = noise (random) * 0.25f;
    }

    auto outLeft = left, outRight = right;
    // process takes the two channel pointers and works on one 64-sample block in place.
    for (size_t start = 0; start < left.size(); start += block)
    {
        float* channels[] = { outLeft.data() + start, outRight.data() + start };
        drive.process (channels);
    }

    // The first latency samples hold only the oversampler's start-up zeros.
    for (size_t i = 0; i < (size_t) DriveOversampler::latency; ++i)
        EXPECT_EQ (outLeft[i], 0.0f);
    // From sample 8 on, the output equals the input bit for bit on both channels.
    EXPECT_EQ (0, std::memcmp (outLeft.data() + 8, left.data(), (left.size() - 8) * sizeof (float)));
    EXPECT_EQ (0, std::memcmp (outRight.data() + 8, right.data(), (right.size() - 8) * sizeof (float)));

    // switched off: untouched, in place
    drive.setSettings ({ false, 0.0f });
    auto untouched = left;
    // Disabled, the effect must leave both buffers as they were; here the two channel pointers are
    // the first two blocks of one vector, so the whole vector is compared.
    float* channels[] = { untouched.data(), untouched.data() + 64 };
    drive.process (channels);
    EXPECT_EQ (untouched, left);
}

TEST (Drive, LowDriveCrossFadeHasNoCombNotches)
{
    // dry and wet are aligned: at drive 10 the small-signal response is flat
    // where a misaligned sum of 0.81 dry and 0.51 wet would notch by ~13 dB
    const double reference = channelGainDb (10.0f, 1000.0);
    // Expected level: dry 0.8086 plus wet 2 · 0.401575 / 1.58047 ≈ 0.508 (clipper slope 2 times
    // gain over the normaliser), ≈ 1.317 or about +2.4 dB.
    EXPECT_NEAR (reference, toDecibels (0.8086 + 2.0 * 0.401575 / 1.58047), 0.3);
    // Checks at 2756 Hz and 8269 Hz, where a misaligned dry/wet sum would notch; the tolerance
    // widens with frequency.
    EXPECT_NEAR (channelGainDb (10.0f, 44100.0 / 16.0), reference, 0.5);
    EXPECT_NEAR (channelGainDb (10.0f, 3.0 * 44100.0 / 16.0), reference, 1.5);
    EXPECT_NEAR (channelGainDb (10.0f, 200.0), reference, 0.2);
}

TEST (Drive, FullDriveSquaresASine)
{
    DriveChannel channel;
    channel.setDrive (100.0f);
    EXPECT_EQ (channel.getDryGain(), 0.0f);

    // A unit 200 Hz sine driven at full drive, measured over its last half second.
    const auto out = runChannel (channel, sine (200.0, 44100.0, 1.0, 44100 / 64 * 64));
    const float* tail = out.data() + out.size() - 22050;
    const int n = 22050;
    const double top = peak (tail, n);
    // About 1 / 3.62178 ≈ 0.276.
    EXPECT_NEAR (top, 1.0 / 3.62178, 0.03);   // clipped at 1, normalised
    EXPECT_GT (rms (tail, n) / top, 0.85);     // a sine would give 0.71
    EXPECT_TRUE (allFinite (out.data(), (int) out.size()));
}

TEST (Drive, DriveGlidesAndBadValuesAreClamped)
{
    DriveEffect drive;
    // DriveEffect glides towards its drive instead of taking it at once.
    drive.setSettings ({ true, 100.0f });

    std::vector<float> left (64, 0.5f), right (64, -0.5f);
    float* channels[] = { left.data(), right.data() };
    drive.process (channels);

    // 64 samples of a 0.9999 one-pole: the first value is 0.01 of the way
    const float firstDrive = 100.0f * (1.0f - 0.9999f);
    EXPECT_NEAR (drive.getChannel (0).getGain(), firstDrive * 5.11f / 127.0f, 1e-4f);

    // ±150 and infinity clamp to the full-drive gain 7.90053; NaN falls back to zero gain.
    for (const float bad : { 150.0f, -150.0f, NAN, INFINITY })
    {
        DriveChannel channel;
        channel.setDrive (bad);
        const float expected = std::isnan (bad) ? 0.0f : 7.90053f;
        EXPECT_NEAR (channel.getGain(), expected, 1e-4f) << bad;

        // An amplitude of 2 over 64 blocks pushes the nonlinearity hard.
        const auto out = runChannel (channel, sine (300.0, 44100.0, 2.0, 4096));
        EXPECT_TRUE (allFinite (out.data(), (int) out.size())) << bad;

        DriveEffect effect;
        effect.setSettings ({ true, bad });
        // 200 blocks so the effect's glide runs well towards the clamped target; ASSERT stops at
        // the first block that is not finite.
        for (int b = 0; b < 200; ++b)
        {
            auto l = sine (300.0, 44100.0, 1.0, 64), r = sine (500.0, 44100.0, 1.0, 64);
            float* io[] = { l.data(), r.data() };
            effect.process (io);
            ASSERT_TRUE (allFinite (l.data(), 64) && allFinite (r.data(), 64)) << bad;
        }
    }
}

TEST (Drive, OversamplingFiltersHaveUnitGainPerPhase)
{
    const auto& filters = DriveOversampler::get();
    // The down filter's taps summing to 1 means a constant passes at unity gain.
    double downSum = 0.0;
    for (const float tap : filters.down)
        downSum += tap;
    EXPECT_NEAR (downSum, 1.0, 1e-6);

    // Each polyphase branch of the up filter sums to about 1, so a constant comes out at the same
    // level from every phase.
    for (int p = 0; p < DriveOversampler::factor; ++p)
    {
        double phaseSum = 0.0;
        for (int j = 0; j < DriveOversampler::tapsPerPhase; ++j)
            phaseSum += filters.up[j][p];
        EXPECT_NEAR (phaseSum, 1.0, 0.01) << p;
    }

    // I0 against known values
    EXPECT_NEAR (DriveOversampler::besselI0 (0.0), 1.0, 1e-7);
    EXPECT_NEAR (DriveOversampler::besselI0 (1.0), 1.2660658, 1e-6);
    EXPECT_NEAR (DriveOversampler::besselI0 (6.4) / 96.96164, 1.0, 1e-5);
}

TEST (Drive, ChannelAtRestPassesSilenceAsItsFiltersWould)
{
    // A burst, silence long enough to flush the filters, a second burst: a
    // channel that skips its filters on silence at rest gives exactly the
    // samples of one that always runs them, before and after the skipped
    // blocks (the wet gain moved on meanwhile). -99.9 shapes a zero to a
    // few 1e-9, never exactly 0: that channel never rests.
    struct Case { float drive; bool rests; };
    // Each drive with whether its channel should ever rest.
    const Case cases[] = { { 0.0f, true }, { 10.0f, true }, { 100.0f, true }, { -10.0f, true },
                           { -50.0f, true }, { -100.0f, true }, { -99.9f, false } };

    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-0.8f, 0.8f);
    // 40 blocks: noise in blocks 0–2 and 30–32, silence elsewhere.
    std::vector<float> input (64 * 40, 0.0f);
    for (int i = 0; i < 64 * 3; ++i)
        input[(size_t) i] = noise (random);
    for (int i = 64 * 30; i < 64 * 33; ++i)
        input[(size_t) i] = noise (random);

    for (const auto& c : cases)
    {
        DriveChannel full, resting;
        full.setDrive (c.drive);
        resting.setDrive (c.drive);
        int skipped = 0;

        for (size_t start = 0; start < input.size(); start += block)
        {
            const float* in = input.data() + start;
            float expected[block], actual[block];
            // The reference channel processes every block, silent or not.
            full.process (in, expected);

            const bool silent = std::all_of (in, in + block, [] (float x) { return x == 0.0f; });
            // The other channel skips its filters only when the block is all zeros and it reports
            // rest.
            if (silent && resting.isAtRest())
            {
                resting.passSilence (actual);
                ++skipped;
            }
            else
            {
                resting.process (in, actual);
            }
            // Every block, skipped or processed, must match the reference bit for bit.
            ASSERT_EQ (std::memcmp (expected, actual, sizeof (expected)), 0) << "drive " << c.drive << ", block " << start / block;
        }
        // -99.9 must never skip; every other drive must skip at least one block.
        EXPECT_EQ (skipped > 0, c.rests) << "drive " << c.drive;
    }
}

TEST (Drive, EffectRestsOnSilenceAndWakesOnSound)
{
    DriveEffect effect;
    effect.setSettings ({ true, 60.0f });
    float left[block], right[block];
    float* channels[2] = { left, right };

    // A loud block wakes both channels.
    std::fill (left, left + block, 0.5f);
    std::fill (right, right + block, -0.5f);
    effect.process (channels);
    EXPECT_FALSE (effect.getChannel (0).isAtRest());

    // Three silent blocks are enough for both channels to come to rest.
    for (int b = 0; b < 3; ++b)
    {
        std::fill (left, left + block, 0.0f);
        std::fill (right, right + block, 0.0f);
        effect.process (channels);
    }
    EXPECT_TRUE (effect.getChannel (0).isAtRest());
    EXPECT_TRUE (effect.getChannel (1).isAtRest());
    // The output at rest is +0, not -0.
    EXPECT_TRUE (std::all_of (left, left + block, [] (float x) { return x == 0.0f && ! std::signbit (x); }));

    left[60] = 0.25f;   // still in the filters when the block ends
    effect.process (channels);
    EXPECT_FALSE (effect.getChannel (0).isAtRest());
    // Only the left channel got sound, so the right one stays at rest.
    EXPECT_TRUE (effect.getChannel (1).isAtRest());
}

TEST (Drive, ANewSoundsDriveHoldsFromItsFirstBlockAndLaterMovesGlide)
{
    // Taken at once, the drive and its wet gain stand at their targets from
    // the first sample: the effect plays as a channel set straight to them.
    for (const float target : { 55.0f, -65.0f })
    {
        DriveEffect effect;
        // Set before setSettings, so the next settings are taken without a glide.
        effect.takeNextSettingsAtOnce();
        effect.setSettings ({ true, target });
        DriveChannel reference;
        // The reference channel jumps straight to the same drive.
        reference.jumpTo (target);

        for (int b = 0; b < 8; ++b)
        {
            // Both channels get the same sine; only the left output is checked against the
            // reference.
            auto left = sine (220.0, 44100.0, 0.8, block), right = left;
            auto expected = left;
            float* io[] = { left.data(), right.data() };
            effect.process (io);
            reference.process (expected.data(), expected.data());
            ASSERT_EQ (std::memcmp (left.data(), expected.data(), sizeof (float) * block), 0) << target << ", block " << b;
        }

        // Once only: the next move glides as before.
        effect.setSettings ({ true, 0.0f });
        std::vector<float> left (block, 0.5f), right (block, 0.5f);
        float* io[] = { left.data(), right.data() };
        effect.process (io);
        // After one block gliding towards 0 the gain is still far from zero drive's gain.
        EXPECT_GT (std::abs (effect.getChannel (0).getGain()), 0.5f) << target;
    }
}
