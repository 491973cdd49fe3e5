#pragma once

#include <juce_core/juce_core.h>

namespace talvora
{
/** The folders that hold factory and user presets, models and samples, and the
    program-wide start folders of the file choosers. Every folder is worked out
    again on each call; the ones marked below are created when missing, with
    any missing parents. Message thread only. */
struct ContentFolders
{
    /** The common content folder (created); the home folder when it cannot be created. */
    static juce::File getContentFolder();
    static juce::File getFactoryPresetsFolder();   ///< created
    static juce::File getFactoryModelsFolder();    ///< created
    static juce::File getFactorySamplesFolder();   ///< created
    static juce::File getUserModelsFolder();       ///< created
    /** The "User Presets Path" setting when it is set (neither checked nor
        created), else the default user presets folder (created). */
    static juce::File getUserPresetsFolder();

    /** Files directly in the folder (not hidden, not in sub-folders) whose
        extension matches ignoring case, e.g. ".tlv", sorted by their
        upper-cased names so the order is the same on every file system. */
    static juce::Array<juce::File> listFiles (const juce::File& folder, const juce::String& extension);

    /** Start folder of every open-file chooser. */
    static inline juce::File lastOpenFolder;
    /** Folder of the default file of every save-as chooser. */
    static inline juce::File lastSaveFolder;
};

/** A file next to base that does not exist yet, numbered from 1: "Bass.tlv"
    gives "Bass 1.tlv", then "Bass 2.tlv" ...; a name that already ends in a
    number starts from that name itself ("Take 10.tlv", then "Take 11.tlv"). */
juce::File getUnusedFileWithExtension (const juce::File& base, const juce::String& extension);
/** The same for names without extension (new folders). */
juce::File getUnusedFile (const juce::File& base);
}
