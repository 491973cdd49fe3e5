#pragma once

#include "engine/persistence/StateStream.h"

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

namespace talvora
{
/** The presets of the current preset folder and the current preset: the file
    last loaded or saved and the name the sound goes by. A preset file holds one
    state stream; reading and writing the stream itself is handed in, so this
    class only deals with files, names and the user's messages.

    Message thread only, except the folder path and the stored name, which the
    state writer may read from the host's thread. */
class PresetList
{
public:
    static constexpr juce::uint32 stateMagic = StateStream::magic;

    /** Writes a whole state stream (magic included); false on failure. */
    using StateWriter = std::function<bool (juce::OutputStream&)>;
    /** Reads a state stream whose magic was already read; false when refused. */
    using StateReader = std::function<bool (juce::InputStream&)>;

    PresetList();

    /** Makes the folder current (also when it does not exist) and lists its
        ".tlv" files, not those in sub-folders, sorted by upper-cased name. A
        preset whose file name is not UTF-8 text is renamed to its readable
        name first, so it is listed and opens like any other. */
    void setFolder (const juce::File& folder);
    juce::String getFolderPath() const;
    /** Replaces the folder path without listing it (a stored sound's folder);
        only an absolute path is taken. */
    void setFolderPath (const juce::String& path);

    const juce::Array<juce::File>& getFiles() const noexcept { return files; }
    /** Entry index, or an empty File outside the list. */
    juce::File getFile (int index) const;

    void setCurrentPreset (const juce::File& file);
    juce::File getCurrentPresetFile() const;
    juce::String getCurrentPresetPath() const { return getCurrentPresetFile().getFullPathName(); }

    /** The name read from the last state stream. */
    void setStoredName (const juce::String& name);
    juce::String getStoredName() const;

    /** The current preset file's name when that file exists, else the stored
        name, else "New Sound". */
    juce::String getPresetName() const;

    /** Writes the sound through a temporary file that replaces the old one only
        when the whole write worked. On success the file becomes the current
        preset; on failure the old file and the current preset stay and the
        user is told. */
    bool save (const juce::File& file, const StateWriter& writeState);

    /** Reads a preset file without telling the user anything. Only a file that
        was read becomes the current preset; afterRead runs whenever the file
        opened (the host is told the values). */
    bool loadFile (const juce::File& file, const StateReader& readState, const std::function<void()>& afterRead);

    /** Loads entry index of the list; every failure is shown to the user. */
    bool load (int index, const StateReader& readState, const std::function<void()>& afterRead);

private:
    bool readOpened (const juce::File& file, const StateReader& readState, const std::function<void()>& afterRead);

    using SharedString = std::shared_ptr<const juce::String>;
    static juce::String read (const SharedString& text);

    juce::Array<juce::File> files;
    SharedString folderPath, currentPresetPath, storedName;
};
}
