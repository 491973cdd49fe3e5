#include "engine/MEngine.h"

namespace talvora
{
namespace
{
PresetList::StateReader presetReader (MEngine& engine)
{
    return [&engine] (juce::InputStream& in)
    {
        StateReadContext context; // a preset never changes the editor layout or the folder
        context.refuseCutShort = true; // a file that ends early is damaged
        return engine.readState (in, context);
    };
}
}

void MEngine::setPresetFolder (const juce::File& folder)
{
    presets.setFolder (folder);
}

void MEngine::scanInitialPresetFolder()
{
    if (! presets.getFiles().isEmpty())
        return;
    const auto path = presets.getFolderPath();
    setPresetFolder (path.isNotEmpty() ? juce::File (path) : ContentFolders::getFactoryPresetsFolder());
}

bool MEngine::savePreset (const juce::File& file)
{
    return presets.save (file, [this] (juce::OutputStream& out)
    {
        writeState (out); // the file writer checks the stream's status
        return true;
    });
}

bool MEngine::loadPresetFile (const juce::File& file)
{
    return presets.loadFile (file, presetReader (*this), [this] { updateHostParameters(); });
}

bool MEngine::loadPreset (int index)
{
    return presets.load (index, presetReader (*this), [this] { updateHostParameters(); });
}
}
