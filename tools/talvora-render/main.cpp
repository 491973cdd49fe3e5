// talvora-render: renders the synthesizer offline through the real processor
// into a 32-bit float stereo WAV. Prints nothing on success (--help prints the
// usage on standard output); any failure is one line on standard error and a
// non-zero exit code (2 for the command line, 1 for the render).

#include "tools/talvora-render/RenderCommand.h"

#include <cstdio>

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const int result = talvora::runRenderCommand (args, error);
    if (result != 0)
        std::fprintf (stderr, "talvora-render: %s\n", error.toRawUTF8());
    return result;
}
