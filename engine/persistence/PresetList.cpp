#include "engine/persistence/PresetList.h"

#include "engine/persistence/ContentFolders.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DialogService.h"
#include "platform/PlainFile.h"

#include <cstdio>

namespace talvora
{
namespace
{
std::shared_ptr<const juce::String> share (const juce::String& text)
{
    return std::make_shared<const juce::String> (text);
}
}

PresetList::PresetList()
    : folderPath (share ({})), currentPresetPath (share ({})), storedName (share ({}))
{
}

juce::String PresetList::read (const SharedString& text)
{
    return *std::atomic_load (&text);
}

void PresetList::setFolder (const juce::File& folder)
{
    std::atomic_store (&folderPath, share (folder.getFullPathName()));
    files = ContentFolders::listFiles (folder, ".tlv");
}

juce::String PresetList::getFolderPath() const { return read (folderPath); }

void PresetList::setFolderPath (const juce::String& path)
{
    if (juce::File::isAbsolutePath (path))
        std::atomic_store (&folderPath, share (path));
}

juce::File PresetList::getFile (int index) const
{
    return juce::isPositiveAndBelow (index, files.size()) ? files.getReference (index) : juce::File();
}

void PresetList::setCurrentPreset (const juce::File& file)
{
    std::atomic_store (&currentPresetPath, share (file.getFullPathName()));
    setStoredName (file.getFileNameWithoutExtension());
}

juce::File PresetList::getCurrentPresetFile() const
{
    const auto path = read (currentPresetPath);
    return path.isEmpty() ? juce::File() : juce::File (path);
}

void PresetList::setStoredName (const juce::String& name) { std::atomic_store (&storedName, share (name)); }
juce::String PresetList::getStoredName() const { return read (storedName); }

juce::String PresetList::getPresetName() const
{
    const auto file = getCurrentPresetFile();
    if (file.existsAsFile())
        return file.getFileNameWithoutExtension();
    const auto name = getStoredName();
    return name.isNotEmpty() ? name : juce::String ("New Sound");
}

bool PresetList::save (const juce::File& file, const StateWriter& writeState)
{
    // The stream stores the preset's name, so the new file is current while it is written.
    const auto previousPath = currentPresetPath;
    const auto previousName = storedName;
    setCurrentPreset (file);

    if (writeFileAtomically (file, writeState))
        return true;

    std::atomic_store (&currentPresetPath, previousPath);
    std::atomic_store (&storedName, previousName);
    DialogService::get().showAlert (nullptr, "Error", "Failed to save file.");
    return false;
}

bool PresetList::readOpened (const juce::File& file, const StateReader& readState,
                             const std::function<void()>& afterRead)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    bool loaded = false;
    if (in.getNumBytesRemaining() >= 4 && (juce::uint32) in.readInt() == stateMagic)
        loaded = readState (in);

    if (afterRead)
        afterRead();
    if (loaded)
        setCurrentPreset (file);
    return loaded;
}

bool PresetList::loadFile (const juce::File& file, const StateReader& readState,
                           const std::function<void()>& afterRead)
{
    if (! isPlainFile (file))
        return false;
    return readOpened (file, readState, afterRead);
}

bool PresetList::load (int index, const StateReader& readState, const std::function<void()>& afterRead)
{
    const auto file = getFile (index);
    bool loaded = false;
    if (file.getFileExtension().equalsIgnoreCase (".tlv"))
    {
        std::printf ("loadPreset %s\n", file.getFullPathName().toRawUTF8());
        if (isPlainFile (file))
            loaded = readOpened (file, readState, afterRead);
        ContentFolders::lastOpenFolder = file.getParentDirectory();
    }
    if (! loaded)
        DialogService::get().showAlert (nullptr, "Error", "Failed to load file.");
    return loaded;
}
}
