/*
 * Parses the arguments, renders into the WAV file and maps the outcome to an exit code; an
 * out-of-memory exception thrown anywhere in the render becomes a one-line error.
 */
#include "tools/talvora-render/RenderCommand.h"
#include "tools/talvora-render/OfflineRenderer.h"

#include <cstdio>
#include <new>

namespace talvora
{
int runRenderCommand (const juce::StringArray& args, juce::String& error)
{
    if (args.contains ("--help"))
    {
        std::printf ("%s\n", getRenderUsage().toRawUTF8());
        return 0;
    }

    const auto options = parseRenderOptions (args, error);
    if (! options)
        return 2;

    try
    {
        return OfflineRenderer::renderToWav (*options, error) ? 0 : 1;
    }
    catch (const std::bad_alloc&)
    {
        error = "out of memory";
        return 1;
    }
}
}
