#include "tools/talvora-render/OfflineRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace talvora;

TEST (RenderTool, ParsesOptionsAndRefusesBadInputWithOneLine)
{
    struct Case
    {
        const char* commandLine;
        bool ok;
    };
    const Case cases[] {
        { "--out a.wav", true },
        { "--out a.wav --seconds 1.5 --rate 48000 --block random --note 69:0:1:100 --note 60:0.5:0.25:1 --param 0=0.5 --test-tone", true },
        { "", false },
        { "--seconds 2", false },
        { "--out a.wav --seconds -1", false },
        { "--out a.wav --seconds abc", false },
        { "--out a.wav --rate 10", false },
        { "--out a.wav --block 0", false },
        { "--out a.wav --note 69:0:1", false },
        { "--out a.wav --note 128:0:1:100", false },
        { "--out a.wav --note 60:0:1:0", false },
        { "--out a.wav --param 128=0.5", false },
        { "--out a.wav --param 3=1.5", false },
        { "--out a.wav --midi /nonexistent/file.mid", false },
        { "--out a.wav --bogus", false },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        const auto options = parseRenderOptions (juce::StringArray::fromTokens (c.commandLine, " ", ""), error);
        EXPECT_EQ (options.has_value(), c.ok) << c.commandLine << " -> " << error;
        if (! c.ok)
        {
            EXPECT_TRUE (error.isNotEmpty());
            EXPECT_FALSE (error.containsChar ('\n'));
        }
    }
}

TEST (RenderTool, WritesAFloatStereoWav)
{
    const auto root = juce::File (juce::SystemStats::getEnvironmentVariable ("TALVORA_TEST_ROOT", "/tmp"));
    const auto file = root.getChildFile ("tone.wav");
    juce::String error;
    const auto options = parseRenderOptions (
        juce::StringArray { "--out", file.getFullPathName(), "--seconds", "0.25", "--test-tone" }, error);
    ASSERT_TRUE (options.has_value()) << error;

    juce::AudioBuffer<float> audio;
    ASSERT_TRUE (OfflineRenderer::render (*options, audio, error));
    ASSERT_TRUE (OfflineRenderer::writeWav (options->output, audio, options->sampleRate, error));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->lengthInSamples, 11025);
}
