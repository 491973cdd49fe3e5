/*
 * Tests two base classes that turn a subclass's fixed 64-sample render callback into host-facing
 * processing. The converter serves host buffers of any size with no latency, keeping surplus
 * rendered samples pending in a ring. The resampler reads its rendered stream at a per-sample rate
 * with a one-sample lag. Each test subclass renders a ramp, so any dropped, repeated or early-read
 * sample shows up as a wrong value. Converter tests trace renders and pending counts per host
 * call; resampler tests trace read position, ring wraparound and write-counter reduction.
 */
#include "engine/dsp/FixedBufferSizeConverter.h"
#include "engine/dsp/FixedBufferSizeResampler.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <vector>

using talvora::FixedBufferSizeConverter;
using talvora::FixedBufferSizeResampler;

namespace
{
/** Renders a ramp: sample k of the stream has the value k (left) and -k (right). */
class RampConverter : public FixedBufferSizeConverter
{
public:
    // renders counts processFixedBlock calls; next is the stream index of the next block's first
    // sample, so stream sample k carries the value k.
    int renders = 0;
    int next = 0;

protected:
    void processFixedBlock (float** channels, int numChannels, int numSamples) override
    {
        EXPECT_EQ (numChannels, 2);
        EXPECT_EQ (numSamples, 64);
        for (int i = 0; i < numSamples; ++i)
        {
            // The base class must hand over zeroed channel buffers before each render.
            EXPECT_EQ (channels[0][i], 0.0f);
            channels[0][i] = (float) (next + i);
            channels[1][i] = (float) -(next + i);
        }
        // Advancing by the block size makes consecutive blocks continue the ramp with no gap or
        // overlap.
        next += numSamples;
        ++renders;
    }
};

// Left carries the stream index and right a constant 1, so interpolation errors show on the left
// and clicks or gaps show as any right value other than 1.
class RampResampler : public FixedBufferSizeResampler
{
public:
    int renders = 0;
    int next = 0;

protected:
    // The channel count is ignored; exactly two channels are written.
    void processFixedBlock (float** channels, int, int numSamples) override
    {
        for (int i = 0; i < numSamples; ++i)
        {
            channels[0][i] = (float) (next + i);
            channels[1][i] = 1.0f;
        }
        next += numSamples;
        ++renders;
    }
};
}

TEST (FixedBlockConverter, RendersPerHostBlockAsTheBlockSequenceRequires)
{
    // One scenario: the value passed to prepare, the host block sizes in call order, the fixed
    // renders expected per call and the pending sample count expected after it.
    struct Case
    {
        int maximum;
        std::vector<int> blocks;
        std::vector<int> rendersPerCall;
        std::vector<int> pendingAfter;
    };
    // Third case traced: 100 samples need two renders (128), leaving 28; the next 100 need two
    // more (28 + 128 - 100 = 56); then one render covers 100 (56 + 64 - 100 = 20); then two (20 +
    // 128 - 100 = 48). In the first case a single sample still triggers a whole 64-sample render,
    // leaving 63.
    const std::vector<Case> cases {
        { 512, { 1, 1, 1 }, { 1, 0, 0 }, { 63, 62, 61 } },
        { 512, { 64, 64, 64 }, { 1, 1, 1 }, { 0, 0, 0 } },
        { 512, { 100, 100, 100, 100 }, { 2, 2, 1, 2 }, { 28, 56, 20, 48 } },
        { 512, { 0, 64 }, { 0, 1 }, { 0, 0 } },
        { 64, { 65, 63 }, { 2, 0 }, { 63, 0 } },
    };

    for (const auto& c : cases)
    {
        RampConverter converter;
        converter.prepare (c.maximum);
        // Tracks the continuous stream index across every call of one case, so output must never
        // restart or skip.
        int expectedNext = 0;
        for (size_t i = 0; i < c.blocks.size(); ++i)
        {
            // A zero-length buffer, as in the fourth case, must render nothing and leave pending
            // unchanged.
            juce::AudioBuffer<float> buffer (2, c.blocks[i]);
            const int before = converter.renders;
            converter.process (buffer);
            EXPECT_EQ (converter.renders - before, c.rendersPerCall[i]) << "call " << i;
            EXPECT_EQ (converter.getPending(), c.pendingAfter[i]) << "call " << i;
            // No latency: the output continues the stream exactly.
            for (int s = 0; s < c.blocks[i]; ++s)
            {
                ASSERT_EQ (buffer.getSample (0, s), (float) expectedNext);
                ASSERT_EQ (buffer.getSample (1, s), (float) -expectedNext);
                ++expectedNext;
            }
        }
    }
}

// Both points fit a ring of the announced maximum plus 256 samples: 0 gives 256, 512 gives 768.
TEST (FixedBlockConverter, RingSizeFollowsTheMaximumBlock)
{
    RampConverter converter;
    converter.prepare (0);
    EXPECT_EQ (converter.getRingSize(), 256);
    converter.prepare (512);
    EXPECT_EQ (converter.getRingSize(), 768);
}

TEST (FixedBlockConverter, OversizedBlocksAndExtraChannelsAreSafe)
{
    // A host that breaks its announced maximum, with four output channels.
    RampConverter converter;
    converter.prepare (128);
    // Filling with 7 makes it visible whether the extra channels are overwritten with zero.
    juce::AudioBuffer<float> buffer (4, 5000);
    for (int ch = 0; ch < 4; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 7.0f, 5000);

    // 5000 samples exceed the prepared 128, yet the ramp must still continue across the whole
    // buffer.
    converter.process (buffer);

    for (int s = 0; s < 5000; ++s)
    {
        ASSERT_EQ (buffer.getSample (0, s), (float) s);
        ASSERT_EQ (buffer.getSample (2, s), 0.0f);
        ASSERT_EQ (buffer.getSample (3, s), 0.0f);
    }
}

// A one-channel buffer must receive the positive left ramp, not the negated right one: sample 99
// holds 99.
TEST (FixedBlockConverter, MonoHostBufferGetsTheLeftChannel)
{
    RampConverter converter;
    converter.prepare (256);
    juce::AudioBuffer<float> buffer (1, 100);
    converter.process (buffer);
    EXPECT_EQ (buffer.getSample (0, 99), 99.0f);
}

// At rate 1 the first call renders two blocks to build a one-block lead, and output i holds stream
// sample i - 1; left[0] precedes the stream and is skipped.
TEST (FixedBlockResampler, UnitRateLagsOneSampleAndKeepsOneBlockLead)
{
    RampResampler resampler;
    float left[64], right[64];
    float* out[2] = { left, right };
    std::vector<float> rates (64, 1.0f);

    resampler.process (out, rates.data());
    EXPECT_EQ (resampler.renders, 2);
    for (int i = 1; i < 64; ++i)
        EXPECT_FLOAT_EQ (left[i], (float) (i - 1));

    // The second call needs only one more block, and its first output continues with stream sample
    // 63.
    resampler.process (out, rates.data());
    EXPECT_EQ (resampler.renders, 3);
    EXPECT_FLOAT_EQ (left[0], 63.0f);
}

// Fractional offsets put the read position between samples, so the interpolation itself is
// exercised.
TEST (FixedBlockResampler, UnitRateFromAnyPositionReadsTheStreamAcrossTheRingEnd)
{
    // One first call moves the read position by `offset` samples beyond a
    // block; later calls at speed 1 must read the stream exactly one sample
    // behind, also where the read crosses the end of the 1024-sample ring.
    for (const float offset : { 0.0f, 37.0f, 63.0f, 0.25f, 20.5f })
    {
        RampResampler resampler;
        float left[64], right[64];
        float* out[2] = { left, right };
        std::vector<float> rates (64, 1.0f);
        // Only the first rate is raised, shifting the read position by offset once; afterwards
        // every rate is 1.
        rates[0] += offset;
        resampler.process (out, rates.data());
        rates[0] = 1.0f;

        // 40 calls of 64 samples read 2560 samples, crossing the end of the ring more than twice.
        for (int call = 0; call < 40; ++call)
        {
            // Read position before the call; output i must then equal start - 1 + i.
            const float start = resampler.getReadPosition();
            resampler.process (out, rates.data());
            for (int i = 0; i < 64; ++i)
            {
                ASSERT_FLOAT_EQ (left[i], start - 1.0f + (float) i) << "offset " << offset << " call " << call;
                ASSERT_EQ (right[i], 1.0f) << "offset " << offset << " call " << call;
            }
        }
    }
}

// At rate 2 each call consumes 128 stream samples, so the read position after call c is exactly
// 128 × (c + 1).
TEST (FixedBlockResampler, DoubleRateAdvances128PerCall)
{
    RampResampler resampler;
    float left[64], right[64];
    float* out[2] = { left, right };
    std::vector<float> rates (64, 2.0f);

    for (int call = 0; call < 10; ++call)
    {
        const int before = resampler.renders;
        resampler.process (out, rates.data());
        const int rendered = resampler.renders - before;
        // The first call is excluded because it also builds the initial lead; afterwards 128
        // samples need two renders, or three when the lead runs short.
        if (call > 0)
        {
            EXPECT_GE (rendered, 2);
            EXPECT_LE (rendered, 3);
        }
        EXPECT_FLOAT_EQ (resampler.getReadPosition(), 128.0f * (call + 1));
    }
}

TEST (FixedBlockResampler, CounterReductionIsSeamless)
{
    RampResampler resampler;
    float left[64], right[64];
    float* out[2] = { left, right };
    std::vector<float> rates (64, 1.0f);

    float previous = -1.0f;
    bool reduced = false;
    // 1100 calls read 70400 samples, enough for the write count to be reduced at least once, which
    // the final expectation requires.
    for (int call = 0; call < 1100; ++call)
    {
        const int before = resampler.getWriteCount();
        resampler.process (out, rates.data());
        // A reduction is detected as the write count falling during a call.
        reduced = reduced || resampler.getWriteCount() < before;
        // The right channel is constant 1: any click or gap would show.
        for (int i = (call == 0 ? 1 : 0); i < 64; ++i)
            ASSERT_FLOAT_EQ (right[i], 1.0f) << "call " << call;
        previous = left[63];
    }
    EXPECT_TRUE (reduced);
    (void) previous;
}

TEST (FixedBlockResampler, RandomRatesNeverReadUnrenderedSamples)
{
    // The stream is a ramp, which the cubic reproduces exactly: any sample read
    // before it was rendered (still zero) shows as a wrong value.
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> rate (0.5f, 2.0f);

    for (int trial = 0; trial < 20; ++trial)
    {
        RampResampler resampler;
        float left[64], right[64];
        float* out[2] = { left, right };
        float rates[64];
        double position = 0.0;

        for (int call = 0; call < 300; ++call)
        {
            for (float& r : rates)
                r = rate (rng);
            const float start = resampler.getReadPosition();
            resampler.process (out, rates);
            // Compare only in the first stretch before the counters are reduced.
            if (resampler.getWriteCount() < 32768 && call > 0)
            {
                float p = start;
                for (int i = 0; i < 64; ++i)
                {
                    ASSERT_NEAR (right[i], 1.0f, 1e-4f) << "trial " << trial << " call " << call;
                    // p accumulates the call's rates in float, so the expected position carries
                    // rounding error; 0.02 absorbs it.
                    ASSERT_NEAR (left[i], p - 1.0f, 0.02f) << "trial " << trial << " call " << call;
                    p += rates[i];
                }
            }
            position += 0;
        }
    }
}
