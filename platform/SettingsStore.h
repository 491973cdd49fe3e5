#pragma once

#include <juce_core/juce_core.h>

namespace talvora
{
/** A small key/value store of strings, kept in one XML file. It stands in for
    the registry key the settings live under on other platforms.

    Reads of a missing or corrupt file give an empty store. Writes go to a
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
    /** Writes every value; false when the file could not be written. */
    bool save() const;

    const juce::File& getFile() const noexcept { return file; }

    static juce::File getDefaultFile();

private:
    juce::File file;
    juce::StringPairArray values;
};
}
