#include "engine/persistence/PresetList.h"

#include "engine/persistence/ContentFolders.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DialogService.h"
#include "platform/PlainFile.h"
#include "platform/Utf8Validation.h"

#include <cerrno>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <string>

namespace talvora
{
namespace
{
std::shared_ptr<const juce::String> share (const juce::String& text)
{
    return std::make_shared<const juce::String> (text);
}

/** The bytes of a file name as text: each UTF-8 character as it is, and each
    byte that belongs to none read as Latin-1 (the usual origin of such
    names), or as "_" where Latin-1 has no printable character. */
juce::String readableName (const std::string& bytes)
{
    juce::String text;
    for (size_t i = 0; i < bytes.size();)
    {
        const auto lead = (unsigned char) bytes[i];
        const size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        if (i + length <= bytes.size() && isValidUtf8 (bytes.data() + i, length))
        {
            text += juce::String::fromUTF8 (bytes.data() + i, (int) length);
            i += length;
            continue;
        }
        text += lead >= 0xa0 ? juce::String::charToString ((juce::juce_wchar) lead) : juce::String ("_");
        ++i;
    }
    return text;
}

/** Moves the file to a name no file has yet; false when it stays. */
bool renameWithoutReplacing (const std::string& from, const juce::File& to)
{
    const auto target = to.getFullPathName().toStdString();
    if (::renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system that cannot refuse to replace: the name was free a moment ago.
    if ((errno == EINVAL || errno == ENOSYS) && ! to.exists())
        return std::rename (from.c_str(), target.c_str()) == 0;
    return false;
}

/** A preset whose file name is no UTF-8 text cannot be named by the
    framework's paths at all, so it could be neither listed nor opened: it is
    given its readable name (numbered when a file has that name). */
void giveReadableNames (const juce::File& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator it (folder.getFullPathName().toStdString(), error), end; ! error && it != end;
         it.increment (error))
    {
        const std::string name = it->path().filename().native();
        if (isValidUtf8 (name.data(), name.size()) || name.front() == '.' || name.size() <= 4)
            continue;
        auto extension = name.substr (name.size() - 4);
        for (auto& c : extension)
            if (c >= 'A' && c <= 'Z')
                c = (char) (c - 'A' + 'a');
        if (extension != ".tlv")
            continue;
        std::error_code statError;
        if (! fs::is_regular_file (it->path(), statError))
            continue;
        auto target = folder.getChildFile (readableName (name.substr (0, name.size() - 4)) + ".tlv");
        if (target.exists())
            target = getUnusedFileWithExtension (target, ".tlv");
        renameWithoutReplacing (it->path().native(), target);
    }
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
    giveReadableNames (folder);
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
