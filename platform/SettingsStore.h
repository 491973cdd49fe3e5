#pragma once

#include <juce_core/juce_core.h>

namespace talvora
{
/** A small key/value store of strings, kept in one XML file. It stands in for
    the registry key the settings live under on other platforms.

    Reads of a missing or corrupt file give an empty store (a file that is
    not well-formed UTF-8, not XML of this store, or holds a value that is not
    valid text counts as corrupt as a whole). Writes go to a
    temporary file that is then renamed over the old one, so a failed write
    never loses the previous settings. */
class SettingsStore
{
public:
    /** The store in the default settings folder (see ContentRoots). */
    SettingsStore();
    explicit SettingsStore (juce::File file);

    bool hasValue (const juce::String& key) const;
    juce::String getValue (const juce::String& key, const juce::String& fallback = {}) const;
    void setValue (const juce::String& key, const juce::String& value);

    /** Reads the file again, replacing what is in memory. */
    void reload();
    /** The last read found a file it could not use (and so read nothing). */
    bool isCorrupt() const noexcept { return corrupt; }
    /** Writes every value; false when the file could not be written. */
    bool save() const;

    const juce::File& getFile() const noexcept { return file; }

    static juce::File getDefaultFile();

private:
    bool readValues();

    juce::File file;
    juce::StringPairArray values;
    bool corrupt = false;
};
}
