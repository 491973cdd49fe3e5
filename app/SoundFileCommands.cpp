// The standalone program's file commands: open, save and save as on the
// engine of the window, with the header refreshed to show the sound's name.

#include "app/TalvoraApplication.h"

#include "app/MainAppWindow.h"

#include "engine/persistence/ContentFolders.h"
#include "engine/MEngine.h"
#include "engine/persistence/PresetFileName.h"
#include "platform/DialogService.h"
#include "ui/editor/HeaderComponent.h"

namespace talvora
{
namespace
{
const juce::String presetExtension (".tlv");
}

void TalvoraApplication::openSound()
{
    // The chooser belongs to the window and closes with it; the engine is
    // looked up when the answer comes.
    DialogService::get().chooseFileToOpen (mainWindow.get(), "Choose a file to open...", ContentFolders::lastOpenFolder, "*" + presetExtension,
                                           [this] (juce::File file)
    {
        if (file != juce::File())
            loadSoundFile (file);
    });
}

bool TalvoraApplication::loadSoundFile (const juce::File& file)
{
    if (auto* engine = getEngine(); engine != nullptr && file.hasFileExtension (presetExtension))
    {
        // The user chose this file, so a file the engine refuses is reported.
        if (! engine->loadPresetFile (file))
            DialogService::get().showAlert (mainWindow.get(), "Error", "Failed to load file.");
        ContentFolders::lastOpenFolder = file.getParentDirectory();
    }
    refreshHeader();
    return true;
}

void TalvoraApplication::saveSound()
{
    auto* engine = getEngine();
    if (engine == nullptr)
        return;

    const auto path = engine->getCurrentPresetPath();
    const juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    if (! file.existsAsFile())
    {
        saveSoundAs();
        return;
    }

    confirmOverwrite (file, [this, file] (bool overwrite)
    {
        if (auto* e = getEngine(); e != nullptr && overwrite)
            e->savePreset (file);
        refreshHeader();
    });
}

void TalvoraApplication::confirmOverwrite (const juce::File& file, std::function<void (bool)> onAnswer)
{
    HeaderComponent::confirmOverwrite (mainWindow.get(), file, std::move (onAnswer), DialogService::Icon::none);
}

void TalvoraApplication::saveSoundAs()
{
    auto* engine = getEngine();
    if (engine == nullptr)
        return;

    auto saveTo = [this] (const juce::File& file)
    {
        if (auto* e = getEngine(); e != nullptr && e->savePreset (file))
            ContentFolders::lastSaveFolder = file.getParentDirectory();
        refreshHeader();
    };

    DialogService::get().chooseFileToSave (mainWindow.get(), "Choose a file to save...", proposeSaveAsFile (engine->getPresetName()),
                                           "*" + presetExtension, true, [this, saveTo] (juce::File chosen)
    {
        if (chosen == juce::File())
            return;
        if (chosen.hasFileExtension (presetExtension))
        {
            // The chooser has asked before replacing this very file.
            saveTo (chosen);
            return;
        }
        // A name typed without the extension gets it, so that the file shows
        // in the preset lists and opens again; a file already there under
        // the longer name was never asked about.
        const auto file = chosen.withFileExtension (chosen.getFileExtension() + presetExtension);
        if (! file.exists())
        {
            saveTo (file);
            return;
        }
        confirmOverwrite (file, [saveTo, file] (bool overwrite)
        {
            if (overwrite)
                saveTo (file);
        });
    });
}
}
