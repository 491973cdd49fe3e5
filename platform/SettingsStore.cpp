#include "platform/SettingsStore.h"
#include "platform/AtomicFileWriter.h"
#include "platform/ContentRoots.h"
#include "platform/PlainFile.h"
#include "platform/SafeXmlParse.h"
#include "platform/Utf8Validation.h"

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
    corrupt = false;
    if (! file.existsAsFile())
        return;

    corrupt = ! readValues();
    if (corrupt)
        values.clear();
}

bool SettingsStore::readValues()
{
    // JUCE's XML parser and string routines assume well-formed UTF-8: one bad
    // byte can make them read past their buffers. So the whole file, and then
    // every value (numeric entities can produce characters no text may hold),
    // is checked before anything uses it.
    // A pipe or a device in the file's place could block or never end.
    const auto bytes = readPlainFile (file, (size_t) maxXmlChars);
    if (! bytes.has_value() || ! isValidUtf8 (bytes->getData(), bytes->getSize()))
        return false;

    auto xml = parseXmlSafely (bytes->toString());
    if (xml == nullptr || ! xml->hasTagName ("TalvoraSettings"))
        return false;

    for (auto* entry : xml->getChildWithTagNameIterator ("Value"))
    {
        if (! entry->hasAttribute ("key"))
            continue;
        const auto key = entry->getStringAttribute ("key");
        const auto value = entry->getStringAttribute ("value");
        if (! isValidUtf8 (key) || ! isValidUtf8 (value))
            return false;
        values.set (key, value);
    }
    return true;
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
