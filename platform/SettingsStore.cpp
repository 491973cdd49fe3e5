#include "platform/SettingsStore.h"
#include "platform/AtomicFileWriter.h"
#include "platform/ContentRoots.h"
#include "platform/SafeXmlParse.h"

namespace talvora
{
SettingsStore::SettingsStore() : SettingsStore (getDefaultFile()) {}

SettingsStore::SettingsStore (juce::File f) : file (std::move (f))
{
    values.setIgnoresCase (false);
    reload();
}

juce::File SettingsStore::getDefaultFile()
{
    return ContentRoots::getSettingsFolder().getChildFile ("Settings.xml");
}

bool SettingsStore::hasValue (const juce::String& key) const
{
    return values.containsKey (key);
}

juce::String SettingsStore::getValue (const juce::String& key, const juce::String& fallback) const
{
    return values.getValue (key, fallback);
}

void SettingsStore::setValue (const juce::String& key, const juce::String& value)
{
    values.set (key, value);
}

void SettingsStore::reload()
{
    values.clear();
    if (! file.existsAsFile())
        return;

    auto xml = parseXmlSafely (file.loadFileAsString());
    if (xml == nullptr || ! xml->hasTagName ("TalvoraSettings"))
        return;

    for (auto* entry : xml->getChildWithTagNameIterator ("Value"))
        if (entry->hasAttribute ("key"))
            values.set (entry->getStringAttribute ("key"), entry->getStringAttribute ("value"));
}

bool SettingsStore::save() const
{
    juce::XmlElement root ("TalvoraSettings");
    for (int i = 0; i < values.size(); ++i)
    {
        auto* entry = root.createNewChildElement ("Value");
        entry->setAttribute ("key", values.getAllKeys()[i]);
        entry->setAttribute ("value", values.getAllValues()[i]);
    }

    return writeFileAtomically (file, [&root] (juce::OutputStream& out)
    {
        // The writer checks the file stream's status after this returns.
        root.writeTo (out);
        return true;
    });
}
}
