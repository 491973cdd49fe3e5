/*
 * Renders half a second of the offline renderer's test tone and checks it in two ways. Both
 * channels must be a 440 Hz sine of amplitude 0.5. Every host block size, including randomly sized
 * blocks, must give the same samples bit for bit.
 */
#include "support/SignalAnalysis.h"
#include "tools/talvora-render/OfflineRenderer.h"

#include <gtest/gtest.h>

using namespace talvora;

namespace
{
// A failed render is reported through EXPECT_TRUE with the renderer's error, but the buffer is
// still returned, so the caller's sample-count check also reports the failure.
juce::AudioBuffer<float> renderTestTone (int blockSize, bool random = false)
{
    RenderOptions options;
    options.seconds = 0.5;
    options.testTone = true;
    options.blockSize = blockSize;
    options.randomBlocks = random;
    options.seed = 1234;
    juce::AudioBuffer<float> audio;
    juce::String error;
    EXPECT_TRUE (OfflineRenderer::render (options, audio, error)) << error;
    return audio;
}
}

TEST (TestTone, IsA440HzSineOfHalfAmplitude)
{
    const auto audio = renderTestTone (64);
    const int n = audio.getNumSamples();
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* x = audio.getReadPointer (ch);
        EXPECT_NEAR (test::goertzelAmplitude (x, n, 440.0, 44100.0), 0.5, 0.005);
        EXPECT_NEAR (test::peak (x, n), 0.5, 0.001);
        // 880 Hz is the second harmonic of 440 Hz; bounding it catches a tone that reaches the
        // right peak but is not a pure sine.
        EXPECT_LT (test::goertzelAmplitude (x, n, 880.0, 44100.0), 0.001);
    }
}

TEST (TestTone, EveryHostBlockSizeGivesTheSameSamples)
{
    const auto reference = renderTestTone (64);

    // -1 marks the random-block case, rendered at block size 512 with randomBlocks on and the
    // fixed seed from renderTestTone.
    for (int blockSize : { 1, 63, 65, 97, 480, 1024, -1 })
    {
        const auto audio = blockSize > 0 ? renderTestTone (blockSize) : renderTestTone (512, true);
        ASSERT_EQ (audio.getNumSamples(), reference.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_EQ (audio.getSample (ch, i), reference.getSample (ch, i))
                    << "block " << blockSize << " channel " << ch << " sample " << i;
    }
}
