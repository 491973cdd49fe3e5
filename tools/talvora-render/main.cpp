// talvora-render: renders the synthesizer offline through the real processor
// into a 32-bit float stereo WAV. Prints nothing on success.

#include "tools/talvora-render/OfflineRenderer.h"

#include <cstdio>

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto options = talvora::parseRenderOptions (args, error);
    if (! options)
    {
        std::fprintf (stderr, "talvora-render: %s\n", error.toRawUTF8());
        return 2;
    }

    juce::AudioBuffer<float> audio;
    if (! talvora::OfflineRenderer::render (*options, audio, error)
        || ! talvora::OfflineRenderer::writeWav (options->output, audio, options->sampleRate, error))
    {
        std::fprintf (stderr, "talvora-render: %s\n", error.toRawUTF8());
        return 1;
    }
    return 0;
}
