// The stored preferences: the process-wide GlobalSettings and this engine's
// own start values (tuning, layout flags, preset folder, play order), read
// when the engine is built and written when it shuts down.

#include "engine/MEngine.h"
#include "engine/GlobalSettings.h"
#include "engine/persistence/SettingsText.h"
#include "engine/voices/VoiceManager.h"
#include "platform/AtomicFileWriter.h"
#include "platform/ContentRoots.h"
#include "platform/RunMode.h"

#include <algorithm>
#include <numeric>

namespace talvora
{
namespace
{
namespace Key
{
    // Each name is the key under which a value is both read and saved. Renaming one leaves the
    // value stored under the old name unread.
    const char* const tuningTable = "Tuning Table";
    const char* const tuningRoot = "Tuning Root";
    const char* const fullAutomation = "Full Automation";
    const char* const portamentoCurve = "Portamento Curve";
    const char* const pitchbendDepth = "Pitchbend Depth";
    const char* const pitchbendResamples = "Pitchbend Resamples";
    const char* const keyboardVisible = "Keyboard Visible";
    const char* const editorVisible = "Editor Visible";
    const char* const presetsVisible = "Presets Visible";
    const char* const delaysVisible = "Delays Visible";
    const char* const lastSearchPath = "Last Search Path";
    const char* const sortedNotes = "Sorted Notes";
    const char* const animateKeys = "Animate Keys";
    const char* const showTooltips = "Show Tooltips";
    const char* const maxVoices = "Maximum Number of Voices";
    const char* const numberOfKeys = "Number of Keys";
    const char* const userPresetsPath = "User Presets Path";
}

/** Reads one stored value into a target; an absent value leaves the target alone. */
class SettingsReader
{
public:
    // Only a reference is kept, so the store must outlive the reader.
    explicit SettingsReader (const SettingsStore& s) : store (s) {}

    template <typename Apply>
    void text (const char* key, Apply&& apply) const
    {
        // A missing key never calls apply, so the target keeps its start value.
        if (store.hasValue (key))
            apply (store.getValue (key));
    }

    template <typename Target>
    void integer (const char* key, Target& target) const
    {
        // Whatever parseInteger returns is stored as it is. Ranges are checked only where the
        // caller checks them.
        text (key, [&] (const juce::String& t) { target = SettingsText::parseInteger (t); });
    }

    template <typename Target>
    void boolean (const char* key, Target& target) const
    {
        text (key, [&] (const juce::String& t) { target = SettingsText::parseBoolean (t); });
    }

    void number (const char* key, std::atomic<float>& target) const
    {
        text (key, [&] (const juce::String& t)
        {
            float value;
            // The target changes only when parsing succeeds, so unparseable text keeps the old
            // value.
            if (SettingsText::parseFloat (t, value))
                target = value;
        });
    }

    /** Only absolute paths count; a relative one would depend on the working folder. */
    template <typename Apply>
    void path (const char* key, Apply&& apply) const
    {
        text (key, [&] (const juce::String& t)
        {
            // Empty text is skipped as well as relative paths.
            if (t.isNotEmpty() && juce::File::isAbsolutePath (t))
                apply (juce::File (t));
        });
    }

private:
    const SettingsStore& store;
};
}

//==============================================================================
void MEngine::loadSettings()
{
    const SettingsStore store;
    loadSettings (store);

    // A file that could not be read gave the start values. It stays as it is
    // (its owner may still mend it) until a setting is saved on purpose.
    settingsFileUnreadable = store.isCorrupt();
}

void MEngine::loadSettings (const SettingsStore& store)
{
    const SettingsReader read (store);
    // The layout flags and the last search folder are read only in the standalone program. A
    // plug-in keeps their start values.
    const bool standalone = RunMode::isStandalone();

    read.integer (Key::tuningTable, tuningIndex);
    read.integer (Key::tuningRoot, tuningRoot);
    read.boolean (Key::fullAutomation, GlobalSettings::fullAutomation);
    read.number (Key::portamentoCurve, GlobalSettings::portamentoCurve);
    read.number (Key::pitchbendDepth, GlobalSettings::pitchbendDepth);
    read.boolean (Key::pitchbendResamples, GlobalSettings::pitchbendResamples);

    if (standalone)
    {
        read.boolean (Key::keyboardVisible, keyboardVisible);
        read.boolean (Key::editorVisible, editorVisible);
        read.boolean (Key::presetsVisible, presetsVisible);
        read.boolean (Key::delaysVisible, delaysVisible);
        read.path (Key::lastSearchPath, [this] (const juce::File& folder)
        {
            // The stored folder must also still exist before it becomes the preset folder.
            if (folder.exists())
                presets.setFolderPath (folder.getFullPathName());
        });
    }

    read.text (Key::sortedNotes, [this] (const juce::String& t) { parseSortedNotes (t); });
    read.boolean (Key::animateKeys, GlobalSettings::animateKeys);
    read.boolean (Key::showTooltips, GlobalSettings::showTooltips);

    // The process-wide count holds what this program can allocate (a stored
    // 32 becomes 16 and is saved back as 16).
    read.text (Key::maxVoices, [] (const juce::String& t)
    {
        GlobalSettings::maxVoices = juce::jlimit (1, VoiceManager::maxVoiceSlots, SettingsText::parseInteger (t));
    });
    // These two calls run even when the key is absent, so the voice manager and voice count always
    // follow whatever GlobalSettings holds.
    voiceManager->setMaxVoices (GlobalSettings::maxVoices.load());
    setNumVoices (GlobalSettings::maxVoices.load());

    // Going through setNumberOfKeys keeps the lowest and highest key in step with the count.
    read.text (Key::numberOfKeys, [] (const juce::String& t) { setNumberOfKeys (SettingsText::parseInteger (t)); });
    read.path (Key::userPresetsPath, [] (const juce::File& folder) { GlobalSettings::userPresetsPath = folder; });

    // The open and save folders are reset on every load, not restored from the stored settings.
    ContentFolders::lastOpenFolder = getFactoryPresetsFolder();
    ContentFolders::lastSaveFolder = getUserPresetsFolder();

    // The folder scans start only after every stored value, including the user presets path, has
    // been read.
    startFolderScans();
}

void MEngine::startFolderScans()
{
    // The lists are destroyed before their threads. Each list works through its thread, so
    // destroying the thread first would leave the list using a thread that no longer exists.
    factoryFolderList.reset();
    userFolderList.reset();
    factoryFolderThread.reset();
    userFolderThread.reset();

    auto startScan = [] (const char* threadName, const juce::File& folder,
                         std::unique_ptr<juce::TimeSliceThread>& thread,
                         std::unique_ptr<juce::DirectoryContentsList>& list)
    {
        thread = std::make_unique<juce::TimeSliceThread> (threadName);
        thread->startThread (juce::Thread::Priority::low);
        list = std::make_unique<juce::DirectoryContentsList> (nullptr, *thread);
        list->setDirectory (folder, true, false);   // sub-folders only
    };

    startScan ("DirectoryContentsFactory", getFactoryPresetsFolder(), factoryFolderThread, factoryFolderList);
    startScan ("DirectoryContentsUser", getUserPresetsFolder(), userFolderThread, userFolderList);
}

//==============================================================================
void MEngine::saveSettings()
{
    // With saving turned off, nothing is written and settingsFileUnreadable keeps its value.
    if (! GlobalSettings::saveSettingsFile.load())
        return;

    // A deliberate save replaces a file that could not be read, so the flag is cleared.
    settingsFileUnreadable = false;
    SettingsStore store;
    saveSettings (store);
    store.save();
}

void MEngine::saveSettings (SettingsStore& store)
{
    using namespace SettingsText;
    const bool standalone = RunMode::isStandalone();

    store.setValue (Key::tuningTable, formatInteger (tuningIndex.load()));
    store.setValue (Key::tuningRoot, formatInteger (tuningRoot.load()));
    store.setValue (Key::fullAutomation, formatBoolean (GlobalSettings::fullAutomation.load()));
    store.setValue (Key::portamentoCurve, formatFloat (GlobalSettings::portamentoCurve.load()));
    store.setValue (Key::pitchbendDepth, formatFloat (GlobalSettings::pitchbendDepth.load()));
    store.setValue (Key::pitchbendResamples, formatBoolean (GlobalSettings::pitchbendResamples.load()));

    if (standalone)
    {
        store.setValue (Key::keyboardVisible, formatBoolean (keyboardVisible));
        store.setValue (Key::editorVisible, formatBoolean (editorVisible));
        store.setValue (Key::presetsVisible, formatBoolean (presetsVisible));
        store.setValue (Key::delaysVisible, formatBoolean (delaysVisible));
        const auto folder = presets.getFolderPath();
        // An empty preset folder writes no search path.
        if (folder.isNotEmpty())
            store.setValue (Key::lastSearchPath, juce::File (folder).getFullPathName());
    }

    // The notes go out in the order getKeysByRecency gives, so loading them back restores that
    // order.
    store.setValue (Key::sortedNotes, formatSortedNotes());
    store.setValue (Key::animateKeys, formatBoolean (GlobalSettings::animateKeys.load()));
    store.setValue (Key::showTooltips, formatBoolean (GlobalSettings::showTooltips.load()));
    store.setValue (Key::maxVoices, formatInteger (GlobalSettings::maxVoices.load()));
    store.setValue (Key::numberOfKeys, formatInteger (GlobalSettings::numberOfKeys.load()));

    // The user presets path is written only once it has been set.
    if (GlobalSettings::userPresetsPath != juce::File())
        store.setValue (Key::userPresetsPath, GlobalSettings::userPresetsPath.getFullPathName());
}

//==============================================================================
void MEngine::setNumberOfKeys (int n)
{
    // Any count other than 25, 61 or 88 keeps this range. For example, 61 gives 36 to 98.
    int lowest = 36, highest = 84;
    switch (n)
    {
        case 25: lowest = 48; highest = 72; break;
        case 61: lowest = 36; highest = 98; break;
        case 88: lowest = 21; highest = 108; break;
        default: break;
    }

    // The count is stored as given even when it matched no case.
    GlobalSettings::numberOfKeys = n;
    GlobalSettings::lowestKey = lowest;
    GlobalSettings::highestKey = highest;
}

// The entry at position i gives its note a recency of 128 − i, so earlier entries rank higher.
// Only the first 128 entries are used.
void MEngine::parseSortedNotes (const juce::String& text)
{
    // Every "," ends an entry, so "64,,60" has an empty second entry.
    juce::StringArray entries;
    entries.addTokens (text, ",", {});

    for (int i = 0; i < juce::jmin (128, entries.size()); ++i)
    {
        const int note = SettingsText::parseInteger (entries[i]);
        // Notes outside 0 to 127 are skipped, but they still use up their position.
        if (note >= 0 && note <= 127)
            voiceManager->recency[(size_t) note].store (128 - i);
    }
}

juce::String MEngine::formatSortedNotes() const
{
    // getKeysByRecency fills the list, and formatting it gives the saved text.
    std::vector<int> keys;
    getKeysByRecency (keys);

    juce::String text;
    for (int key : keys)
        text << key << ",";
    return text;
}

//==============================================================================
juce::File MEngine::getAudioSettingsFile()
{
    return ContentRoots::getUserApplicationDataRoot().getChildFile ("Talvora").getChildFile ("AudioAndMidiSettings.xml");
}

void MEngine::saveAudioSettings()
{
    // Without a device manager, or without state from it, no file is written.
    if (deviceManager == nullptr)
        return;

    const auto state = deviceManager->createStateXml();
    if (state == nullptr)
        return;

    // Written through a temporary file: a failed write keeps the old settings.
    const auto file = getAudioSettingsFile();
    // The folder is created first, so the first save on a new machine has a place to write the
    // file.
    file.getParentDirectory().createDirectory();
    writeFileAtomically (file, [&] (juce::OutputStream& out)
    {
        juce::XmlElement::TextFormat format;
        // The file declares UTF-8 as its encoding.
        format.customEncoding = "UTF-8";
        state->writeTo (out, format);
        return true;
    });
}
}
