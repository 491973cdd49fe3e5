#include "tools/talvora-render/RenderCommand.h"
#include "tools/talvora-render/OfflineRenderer.h"

#include <new>

namespace talvora
{
int runRenderCommand (const juce::StringArray& args, juce::String& error)
{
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
