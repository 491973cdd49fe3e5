#include "engine/MEngine.h"

namespace talvora
{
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
}
