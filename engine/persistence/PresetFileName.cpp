/*
 * Turns a preset name into a file name that cannot leave its folder. It also proposes a ".tlv"
 * save file in the last save folder, or else the user presets folder, and swaps in an unused
 * variant when that file already exists.
 */
#include "engine/persistence/PresetFileName.h"

#include "engine/persistence/ContentFolders.h"

namespace talvora
{
juce::String makePresetFileName (const juce::String& presetName)
{
    auto name = juce::File::createLegalFileName (presetName.removeCharacters ("/\\"))
                    .trimStart()
                    .trimCharactersAtStart (".")
                    .trim();
    // A name made only of dots or path separators ends up empty here.
    return name.isEmpty() ? juce::String ("New Sound") : name;
}

juce::File proposeSaveAsFile (const juce::String& presetName)
{
    auto folder = ContentFolders::lastSaveFolder;
    if (folder == juce::File())
        folder = ContentFolders::getUserPresetsFolder();
    const auto file = folder.getChildFile (makePresetFileName (presetName) + ".tlv");
    return file.exists() ? getUnusedFileWithExtension (file, ".tlv") : file;
}
}
