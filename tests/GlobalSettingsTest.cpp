/*
 * Checks how MEngine moves settings between a SettingsStore file of named text values and its
 * state. loadSettings fills both the GlobalSettings atomics, which every engine shares, and fields
 * of each engine, and saveSettings writes them back, clamped where they were clamped on load. The
 * helpers make a fresh store in a temp folder for each load, so a load sees only the keys given to
 * it. Some tests instead use the default store file, which an engine reads when it is built and
 * writes when it is destroyed. RunMode and the globals outlive each test, so tests set what they
 * depend on and put RunMode back to plug-in.
 */
#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "engine/voices/VoiceManager.h"
#include "platform/ContentRoots.h"
#include "platform/RunMode.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>

using namespace talvora;

namespace
{
/** A settings store in its own file, filled with the given values. */
struct StoreFixture
{
    test::TempFolder temp;
    // Declared after temp so its file, Settings.xml, is named inside the fixture's own folder.
    SettingsStore store { temp.folder.getChildFile ("Settings.xml") };

    // Returns the fixture so calls can be chained, as in the standalone test.
    StoreFixture& set (const char* key, const juce::String& value)
    {
        store.setValue (key, value);
        return *this;
    }
};

// A fresh engine's play order: every note from 127 down to 0, each followed by a comma, trailing
// comma included.
juce::String initialSortedNotes()
{
    juce::String text;
    for (int note = 127; note >= 0; --note)
        text << note << ",";
    return text;
}

// The store and its file disappear when this returns. Keys not listed are absent from the store,
// and the tests below show the engine's matching values keep what they had.
void loadInto (MEngine& engine, std::initializer_list<std::pair<const char*, const char*>> values)
{
    StoreFixture f;
    for (const auto& v : values)
        f.set (v.first, v.second);
    engine.loadSettings (f.store);
}
}

TEST (GlobalSettingsStore, EmptyStoreKeepsTheStartValuesAndSavesEveryKey)
{
    MEngine engine (nullptr);
    StoreFixture f;
    engine.loadSettings (f.store);

    EXPECT_TRUE (GlobalSettings::fullAutomation.load());
    EXPECT_EQ (GlobalSettings::portamentoCurve.load(), 100.0f);
    EXPECT_EQ (GlobalSettings::pitchbendDepth.load(), 1.0f);
    EXPECT_EQ (GlobalSettings::maxVoices.load(), 8);
    // The voice manager allocates as many voices as maxVoices gives.
    EXPECT_EQ (engine.getVoiceManager().getNumAllocatedVoices(), 8);
    EXPECT_EQ (engine.getNumVoices(), 8);
    EXPECT_EQ (GlobalSettings::lowestKey.load(), 36);
    EXPECT_EQ (GlobalSettings::highestKey.load(), 84);
    EXPECT_EQ (engine.tuningIndex.load(), 0);

    engine.saveSettings (f.store);
    ASSERT_TRUE (f.store.save());
    // Read again from disk, so the checks below prove the values reached the file and not only the
    // store in memory.
    const SettingsStore reread (f.store.getFile());

    // "Number of Keys" 49 matches the start range of 36 to 84, since 84 - 36 + 1 = 49.
    const std::pair<const char*, juce::String> expected[] = {
        { "Tuning Table", "0" }, { "Tuning Root", "0" }, { "Full Automation", "1" },
        { "Portamento Curve", "100" }, { "Pitchbend Depth", "1" }, { "Pitchbend Resamples", "1" },
        { "Sorted Notes", initialSortedNotes() }, { "Animate Keys", "0" }, { "Show Tooltips", "1" },
        { "Maximum Number of Voices", "8" }, { "Number of Keys", "49" },
    };
    for (const auto& e : expected)
    {
        EXPECT_TRUE (reread.hasValue (e.first)) << e.first;
        EXPECT_EQ (reread.getValue (e.first), e.second) << e.first;
    }

    // The plug-in leaves the standalone's keys alone; empty paths are not written.
    for (const char* key : { "Keyboard Visible", "Editor Visible", "Presets Visible", "Delays Visible",
                             "Last Search Path", "User Presets Path" })
        EXPECT_FALSE (reread.hasValue (key)) << key;
}

TEST (GlobalSettingsStore, TheEngineReadsAndWritesTheDefaultStore)
{
    {
        MEngine engine (nullptr);
        engine.prepare (44100.0, 64);
        GlobalSettings::pitchbendDepth = 2.5f;
        engine.tuningIndex = 8;
    }   // shut-down saves

    // A default-built store reads the default file.
    const SettingsStore saved;
    EXPECT_EQ (saved.getValue ("Pitchbend Depth"), "2.5");
    EXPECT_EQ (saved.getValue ("Tuning Table"), "8");

    // Resetting the global first proves that the 2.5 seen next was read from the file when the
    // engine was built.
    GlobalSettings::pitchbendDepth = 1.0f;
    MEngine next (nullptr);
    EXPECT_EQ (GlobalSettings::pitchbendDepth.load(), 2.5f);
    EXPECT_EQ (next.tuningIndex.load(), 8);
}

TEST (GlobalSettingsStore, ParseRules)
{
    MEngine engine (nullptr);

    // "Full Automation": true exactly when the text reads as the integer 1.
    const struct { const char* text; bool on; } booleans[] = {
        { "1", true }, { "01", true }, { " 1", true }, { "1 and more", true }, { "+1", true },
        { "2", false }, { "yes", false }, { "", false }, { "0", false }, { "-1", false }, { "11", false },
    };
    for (const auto& b : booleans)
    {
        // Starting from the opposite value means a result cannot be a leftover from the case
        // before.
        GlobalSettings::fullAutomation = ! b.on;
        loadInto (engine, { { "Full Automation", b.text } });
        EXPECT_EQ (GlobalSettings::fullAutomation.load(), b.on) << "'" << b.text << "'";
    }

    // Floats: the leading number; nothing readable gives 0; nan, inf and
    // values beyond a float keep what was there.
    const struct { const char* text; float value; } floats[] = {
        { "2.5 semitones", 2.5f }, { "-3", -3.0f }, { "abc", 0.0f }, { "", 0.0f }, { "1e-3", 0.001f },
        { "nan", 7.0f }, { "inf", 7.0f }, { "-inf", 7.0f }, { "1e50", 7.0f },
    };
    for (const auto& f : floats)
    {
        // Seven is a marker: the cases that must keep the old value expect 7 back.
        GlobalSettings::pitchbendDepth = 7.0f;
        loadInto (engine, { { "Pitchbend Depth", f.text } });
        EXPECT_EQ (GlobalSettings::pitchbendDepth.load(), f.value) << "'" << f.text << "'";
    }

    // Integers read like atoi but saturate.
    const struct { const char* text; int value; } integers[] = {
        { "7", 7 }, { "  7x", 7 }, { "-2", -2 }, { "x7", 0 }, { "", 0 },
        { "99999999999999", INT_MAX }, { "-99999999999999", INT_MIN }, { "2147483647", INT_MAX },
    };
    for (const auto& i : integers)
    {
        loadInto (engine, { { "Tuning Table", i.text } });
        EXPECT_EQ (engine.tuningIndex.load(), i.value) << "'" << i.text << "'";
    }
}

TEST (GlobalSettingsStore, VoiceCountsAreClampedAndSavedClamped)
{
    // stored text, voices allocated and saved
    const struct { const char* text; int voices; } cases[] = {
        { "32", 16 }, { "4", 4 }, { "0", 1 }, { "-5", 1 }, { "99999999999", 16 }, { "16", 16 }, { "junk", 1 },
    };

    // One engine for all: each count is allocated from the one before, both
    // larger and smaller.
    MEngine engine (nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        StoreFixture f;
        f.set ("Maximum Number of Voices", c.text);
        engine.loadSettings (f.store);

        EXPECT_EQ (GlobalSettings::maxVoices.load(), c.voices);
        EXPECT_EQ (engine.getVoiceManager().getNumAllocatedVoices(), c.voices);
        EXPECT_EQ (engine.getNumVoices(), c.voices);

        engine.saveSettings (f.store);
        // The saved text is the clamped count, not the text that was stored.
        EXPECT_EQ (f.store.getValue ("Maximum Number of Voices"), juce::String (c.voices));
    }
}

TEST (GlobalSettingsStore, KeyCountsSetTheKeyboardRange)
{
    // Each known count has its own range, for example 25 keys give 48 to 72 (72 - 48 + 1 = 25) and
    // 88 keys give 21 to 108. Any other count, such as 76 or 0, is kept and saved as given, but
    // the range falls back to the 49-key range of 36 to 84.
    const struct { const char* text; int keys, lowest, highest; } cases[] = {
        { "25", 25, 48, 72 }, { "49", 49, 36, 84 }, { "61", 61, 36, 98 }, { "88", 88, 21, 108 },
        { "76", 76, 36, 84 }, { "0", 0, 36, 84 },
    };

    MEngine engine (nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        StoreFixture f;
        f.set ("Number of Keys", c.text);
        engine.loadSettings (f.store);
        EXPECT_EQ (GlobalSettings::numberOfKeys.load(), c.keys);
        EXPECT_EQ (GlobalSettings::lowestKey.load(), c.lowest);
        EXPECT_EQ (GlobalSettings::highestKey.load(), c.highest);

        engine.saveSettings (f.store);
        EXPECT_EQ (f.store.getValue ("Number of Keys"), juce::String (c.keys));
    }
}

TEST (GlobalSettingsStore, SortedNotesSetThePlayOrder)
{
    MEngine engine (nullptr);
    // Each note's rank in the play order; in a fresh engine every note's rank is its own number.
    auto& recency = engine.getVoiceManager().recency;

    // A note's rank is 128 minus its place in the list, and entries outside 0 to 127 are skipped
    // but still use up a place. So 64 at place 0 gets 128 and 60 at place 3 gets 125.
    loadInto (engine, { { "Sorted Notes", "64,200,-1,60" } });
    EXPECT_EQ (recency[64].load(), 128);
    EXPECT_EQ (recency[60].load(), 125);
    EXPECT_EQ (recency[61].load(), 61);   // not named: unchanged

    // Notes are listed from highest rank to lowest, so a note ranked 128 comes before 127.
    const auto text = engine.formatSortedNotes();
    // 64 (rank 128), 127, 126, then 60 and 125 (both rank 125, in either order), 124 ...
    EXPECT_TRUE (text.startsWith ("64,127,126,")) << text;
    EXPECT_TRUE (text.fromFirstOccurrenceOf ("126,", false, false).upToFirstOccurrenceOf ("124,", false, false)
                    .containsWholeWord ("60")) << text;
    EXPECT_TRUE (text.endsWith (",0,"));

    // A saved order comes back as it was; entries past the 128th are ignored.
    MEngine other (nullptr);
    // text already names all 128 notes, so the extra "5,5,5" lies past the 128th entry and must
    // not change the order.
    loadInto (other, { { "Sorted Notes", (text + "5,5,5").toRawUTF8() } });
    EXPECT_EQ (other.formatSortedNotes(), text);
}

TEST (GlobalSettingsStore, StandaloneKeysOnlyInTheStandalone)
{
    test::TempFolder presets;
    const auto folder = presets.folder.getFullPathName();

    // RunMode is process-wide; it is set back to plug-in after the loop so the tests that follow
    // run as a plug-in.
    for (bool standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        RunMode::set (standalone ? RunMode::Kind::standalone : RunMode::Kind::plugin);
        MEngine engine (nullptr);
        StoreFixture f;
        f.set ("Keyboard Visible", "0").set ("Presets Visible", "1").set ("Last Search Path", folder);
        engine.loadSettings (f.store);

        // In the plug-in the stored "Keyboard Visible" of 0 and "Presets Visible" of 1 are
        // ignored, so the start values of true and false remain.
        EXPECT_EQ (engine.keyboardVisible, ! standalone);
        EXPECT_EQ (engine.presetsVisible, standalone);
        EXPECT_EQ (engine.presets.getFolderPath() == folder, standalone);

        // A separate empty store shows only what saveSettings writes itself, with nothing left
        // over from f.
        SettingsStore empty (f.temp.folder.getChildFile ("Other.xml"));
        engine.saveSettings (empty);
        EXPECT_EQ (empty.hasValue ("Keyboard Visible"), standalone);
        EXPECT_EQ (empty.hasValue ("Last Search Path"), standalone);
        if (standalone)
        {
            EXPECT_EQ (empty.getValue ("Keyboard Visible"), "0");
            // "Editor Visible" was never stored; the 1 comes from the engine's own value.
            EXPECT_EQ (empty.getValue ("Editor Visible"), "1");
            EXPECT_EQ (empty.getValue ("Last Search Path"), folder);
        }
    }
    RunMode::set (RunMode::Kind::plugin);
}

TEST (GlobalSettingsStore, PathsMustBeAbsolute)
{
    RunMode::set (RunMode::Kind::standalone);
    MEngine engine (nullptr);
    test::TempFolder temp;
    // The "not there" folder is never created.
    const auto missing = temp.folder.getChildFile ("not there").getFullPathName();

    // "Last Search Path": relative or missing folders are ignored.
    engine.presets.setFolderPath (temp.folder.getFullPathName());
    loadInto (engine, { { "Last Search Path", "relative/folder" } });
    loadInto (engine, { { "Last Search Path", missing.toRawUTF8() } });
    EXPECT_EQ (engine.presets.getFolderPath(), temp.folder.getFullPathName());

    // "User Presets Path": a missing folder is taken as it is, a relative one is not.
    loadInto (engine, { { "User Presets Path", missing.toRawUTF8() } });
    EXPECT_EQ (GlobalSettings::userPresetsPath.getFullPathName(), missing);
    EXPECT_EQ (MEngine::getUserPresetsFolder().getFullPathName(), missing);
    // Taking the missing path does not create the folder.
    EXPECT_FALSE (juce::File (missing).exists());
    // "Presets" is relative, so the missing path set just before must stay.
    loadInto (engine, { { "User Presets Path", "Presets" } });
    EXPECT_EQ (GlobalSettings::userPresetsPath.getFullPathName(), missing);

    StoreFixture f;
    engine.saveSettings (f.store);
    // A new empty store receives the accepted path when the engine saves.
    EXPECT_EQ (f.store.getValue ("User Presets Path"), missing);
    RunMode::set (RunMode::Kind::plugin);
}

namespace
{
/** Plays a note with the wheel bent for a few blocks; true when every sample is finite. */
bool playsFinite (MEngine& engine)
{
    // A note and the pitch wheel at its highest 14-bit value are added once, at sample 0 of the
    // MIDI buffer, and the engine then runs for 8 blocks of 256 samples.
    engine.prepare (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
    bool finite = true;
    for (int block = 0; block < 8; ++block)
    {
        engine.process (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                finite = finite && std::isfinite (buffer.getSample (ch, i));
    }
    return finite;
}

// Pieces are joined without their terminating zeros. Because strlen stops at a zero, a piece
// cannot hold a zero byte, so the "zero byte" case builds its block directly with a size of 45:
// the 44 characters of its literal plus the literal's own terminator.
juce::MemoryBlock bytesOf (std::initializer_list<const char*> pieces)
{
    juce::MemoryBlock block;
    for (const char* piece : pieces)
        block.append (piece, std::strlen (piece));
    return block;
}
}

TEST (GlobalSettingsStore, ACorruptFileGivesTheStartValuesAndIsLeftAsItIsUntilASettingIsSaved)
{
    // The head turns Full Automation off. A load that took any part of a corrupt file would
    // therefore leave the flag false, where the cases expect the start value true.
    const char* const head = "<TalvoraSettings><Value key=\"Full Automation\" value=\"0\"/>";
    const struct { const char* what; juce::MemoryBlock bytes; } cases[] = {
        { "bad byte after a comma in a value", bytesOf ({ head, "<Value key=\"Sorted Notes\" value=\"1,\xac\"/></TalvoraSettings>" }) },
        { "bad byte in the markup", bytesOf ({ "<n>\xff" }) },
        { "overlong form in the markup", bytesOf ({ head, "<Value key=\"Tuning Table\" value=\"3\"/>\xc0\xbc/TalvoraSettings>" }) },
        { "zero byte", juce::MemoryBlock ("<TalvoraSettings>\0<Value/></TalvoraSettings>", 45) },
        { "entity outside Unicode", bytesOf ({ head, "<Value key=\"Sorted Notes\" value=\"1,&#x110000;\"/></TalvoraSettings>" }) },
        { "entity of a surrogate half", bytesOf ({ head, "<Value key=\"Sorted Notes\" value=\"&#xd800;,2\"/></TalvoraSettings>" }) },
        { "truncated markup", bytesOf ({ "<TalvoraSettings><Value key=\"Full Automation\" value=\"0\"" }) },
        { "not markup at all", bytesOf ({ "\x01\x02 not xml at all" }) },
        { "wrong root tag", bytesOf ({ "<Other><Value key=\"Full Automation\" value=\"0\"/></Other>" }) },
        { "nested 50,000 levels deep", bytesOf ({ head, juce::String::repeatedString ("<a>", 50000).toRawUTF8(),
                                                  juce::String::repeatedString ("</a>", 50000).toRawUTF8(), "</TalvoraSettings>" }) },
    };

    // These cases write over the real default settings file, which the engines below read when
    // built and write when destroyed.
    const auto file = SettingsStore::getDefaultFile();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        GlobalSettings::fullAutomation = true;
        {
            MEngine engine (nullptr);
            EXPECT_TRUE (GlobalSettings::fullAutomation.load());
            EXPECT_EQ (engine.tuningIndex.load(), 0);
            EXPECT_EQ (GlobalSettings::maxVoices.load(), 8);
            EXPECT_EQ (engine.getVoiceManager().getNumAllocatedVoices(), 8);
            // Note 1 keeps its start rank of 1, so no part of a "Sorted Notes" value was taken.
            EXPECT_EQ (engine.getVoiceManager().recency[1].load(), 1) << "the play order keeps its start ranks";
            EXPECT_TRUE (playsFinite (engine));
        }
        // Neither the start nor the shut-down writes over it.
        juce::MemoryBlock kept;
        ASSERT_TRUE (file.loadFileAsData (kept));
        // Compared byte for byte with what was written.
        EXPECT_TRUE (kept == c.bytes);

        // A setting saved on purpose replaces it with the start values, whole.
        {
            MEngine engine (nullptr);
            // Called with no store, it writes the default file with the start values, replacing
            // the corrupt contents whole.
            engine.saveSettings();
            const SettingsStore reread;
            EXPECT_FALSE (reread.isCorrupt());
            EXPECT_EQ (reread.getValue ("Full Automation"), "1");
            EXPECT_EQ (reread.getValue ("Sorted Notes"), initialSortedNotes());
        }
        EXPECT_FALSE (SettingsStore().isCorrupt());
    }
    // Deleted so the tests that follow do not start from this file.
    file.deleteFile();

    // A pipe or an endless device in the file's place is not read: it counts as corrupt.
    test::TempFolder temp;
    for (const auto& endless : temp.endlessFiles ("pipe.xml", "zero.xml"))
        EXPECT_TRUE (SettingsStore (endless).isCorrupt());
}

TEST (GlobalSettingsStore, NumbersOutOfRangeAreHeldWhereTheyAreUsed)
{
    MEngine engine (nullptr);
    // Each value is far outside any sensible range. Besides the clamped voice count and the 36 to
    // 84 key range that "-3" falls back to, the engine must still play without a single non-finite
    // sample.
    loadInto (engine, { { "Tuning Table", "99999" }, { "Tuning Root", "-7" }, { "Pitchbend Depth", "3e38" },
                        { "Portamento Curve", "-3e38" }, { "Maximum Number of Voices", "99999999999" },
                        { "Number of Keys", "-3" }, { "Sorted Notes", "99999999999,-99999999999,60," } });
    EXPECT_EQ (GlobalSettings::maxVoices.load(), 16);
    EXPECT_EQ (GlobalSettings::lowestKey.load(), 36);
    EXPECT_EQ (GlobalSettings::highestKey.load(), 84);
    EXPECT_TRUE (playsFinite (engine));
}

TEST (GlobalSettingsStore, SavingTheFileCanBeSwitchedOff)
{
    const auto file = SettingsStore::getDefaultFile();
    // Switched off before an engine exists, so neither the shut-down save nor a replacement of a
    // corrupt file may touch the default file.
    GlobalSettings::saveSettingsFile = false;
    {
        MEngine engine (nullptr);
        engine.prepare (44100.0, 64);
    }   // shut-down would save
    EXPECT_FALSE (file.exists());

    // Nor is a corrupt file replaced.
    file.getParentDirectory().createDirectory();
    // "<n>" is not a settings root, so the file counts as corrupt.
    ASSERT_TRUE (file.replaceWithText ("<n>"));
    {
        MEngine engine (nullptr);
    }
    EXPECT_EQ (file.loadFileAsString(), "<n>");
    file.deleteFile();
}

TEST (GlobalSettingsStore, EnginesShareTheGlobalsButNotTheirOwnFields)
{
    MEngine first (nullptr);
    MEngine second (nullptr);
    ASSERT_TRUE (second.isParameterAutomatable (49));   // "Talv-Render" with full automation

    loadInto (first, { { "Full Automation", "0" }, { "Pitchbend Depth", "2" }, { "Tuning Table", "3" },
                       { "Tuning Root", "9" } });
    // Loading into first changed the shared flag, so second, which loaded nothing, sees it too.
    EXPECT_FALSE (second.isParameterAutomatable (49));
    EXPECT_EQ (GlobalSettings::pitchbendDepth.load(), 2.0f);
    EXPECT_EQ (first.tuningIndex.load(), 3);
    EXPECT_EQ (first.tuningRoot.load(), 9);
    // The tuning fields belong to each engine, so second keeps its zeros.
    EXPECT_EQ (second.tuningIndex.load(), 0);
    EXPECT_EQ (second.tuningRoot.load(), 0);

    // A smaller voice count read by another engine does not leave this one
    // addressing voices it does not have.
    loadInto (second, { { "Maximum Number of Voices", "3" } });
    EXPECT_EQ (second.getNumVoices(), 3);
    EXPECT_EQ (first.getVoiceManager().getNumAllocatedVoices(), 8);
    // first still has 8 voices allocated while the shared maxVoices is now 3; asking it for 8 must
    // never leave its voice count above what it allocated.
    first.setNumVoices (8);
    EXPECT_LE (first.getNumVoices(), first.getVoiceManager().getNumAllocatedVoices());
}

TEST (GlobalSettingsStore, FolderScansRunOnTheirOwnThreads)
{
    const auto factory = MEngine::getFactoryPresetsFolder();
    factory.getChildFile ("Basses").createDirectory();
    // A sub-folder and a loose preset file; the factory list must count only the folder.
    factory.getChildFile ("loose.tlv").create();

    MEngine engine (nullptr);
    ASSERT_NE (engine.factoryFolderThread, nullptr);
    ASSERT_NE (engine.userFolderThread, nullptr);
    EXPECT_EQ (engine.factoryFolderThread->getThreadName(), "DirectoryContentsFactory");
    EXPECT_EQ (engine.userFolderThread->getThreadName(), "DirectoryContentsUser");
    EXPECT_TRUE (engine.factoryFolderThread->isThreadRunning());
    EXPECT_EQ (engine.factoryFolderList->getDirectory(), factory);
    EXPECT_EQ (engine.userFolderList->getDirectory(), MEngine::getUserPresetsFolder());

    // Waits at most 12000 × 10 ms, that is 120 seconds, for the scan to finish.
    for (int i = 0; i < 12000 && engine.factoryFolderList->isStillLoading(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    ASSERT_FALSE (engine.factoryFolderList->isStillLoading());
    ASSERT_EQ (engine.factoryFolderList->getNumFiles(), 1);   // sub-folders only
    EXPECT_EQ (engine.factoryFolderList->getFile (0).getFileName(), "Basses");

    // The load also sets the file choosers' start folders.
    EXPECT_EQ (ContentFolders::lastOpenFolder, factory);
    EXPECT_EQ (ContentFolders::lastSaveFolder, MEngine::getUserPresetsFolder());

    // Both are removed from the real factory presets folder so later runs start without them.
    factory.getChildFile ("Basses").deleteRecursively();
    factory.getChildFile ("loose.tlv").deleteFile();
}

TEST (GlobalSettingsStore, AudioSettingsFile)
{
    // The file is AudioAndMidiSettings.xml in a "Talvora" folder under the user application data
    // root.
    const auto file = MEngine::getAudioSettingsFile();
    EXPECT_EQ (file.getFileName(), "AudioAndMidiSettings.xml");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Talvora");
    EXPECT_EQ (file.getParentDirectory().getParentDirectory(), ContentRoots::getUserApplicationDataRoot());

    // Without a device manager, or without any explicit device setting, nothing is written.
    MEngine engine (nullptr);
    // The first call has no device manager. The second has a new manager that was given no device
    // setting. Neither may create the file.
    engine.saveAudioSettings();
    engine.deviceManager = std::make_unique<juce::AudioDeviceManager>();
    engine.saveAudioSettings();
    EXPECT_FALSE (file.exists());
}
