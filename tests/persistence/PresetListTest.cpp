/*
 * Tests how PresetList names, saves, lists and loads preset files in a temporary folder. Each test
 * gets a fresh fixture that installs a scripted dialog service, so a test can count the error
 * dialogs the user would see. A save writes the magic number and the current preset name. A load
 * records the name it reads and counts host updates. Helper tests at the end cover how free file
 * names are numbered and how the user presets folder is resolved.
 */
#include "engine/persistence/ContentFolders.h"
#include "engine/GlobalSettings.h"
#include "engine/persistence/PresetList.h"
#include "platform/DialogService.h"

#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace talvora
{
namespace
{
using test::TempFolder;

/** A preset file as the writer below makes it: magic, then a name. */
juce::File writePreset (const juce::File& file, juce::uint32 magic, const juce::String& name)
{
    // JUCE's FileOutputStream appends to a file that already exists, so the old file is deleted
    // first; this makes the result exactly magic plus name.
    file.deleteFile();
    juce::FileOutputStream out (file);
    out.writeInt ((int) magic);
    out.writeString (name);
    return file;
}

// SetUp and TearDown install the scripted dialogs for each test and remove them afterwards, so
// dialogs->shown only holds alerts raised within one test.
struct PresetListTest : ::testing::Test
{
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    TempFolder temp;
    PresetList presets;
    juce::String lastReadName;
    int hostUpdates = 0;

    // Records every name it reads, and rejects a stream whose name is "refuse", so a well-formed
    // file can still fail to load.
    PresetList::StateReader reader = [this] (juce::InputStream& in)
    {
        lastReadName = in.readString();
        return lastReadName != "refuse";
    };
    // Counts host updates, so a test can tell which load attempts reached the step after reading.
    std::function<void()> afterRead = [this] { ++hostUpdates; };

    void SetUp() override { DialogService::set (dialogs); }
    void TearDown() override { DialogService::set (nullptr); }

    // Writes the name that presets reports while the save runs; the first test shows this is
    // already the target file's name.
    PresetList::StateWriter writerOfName()
    {
        return [this] (juce::OutputStream& out)
        {
            out.writeInt ((int) PresetList::stateMagic);
            return out.writeString (presets.getPresetName());
        };
    }
};
}

TEST_F (PresetListTest, NamesFollowTheCurrentFileThenTheStoredName)
{
    // With no current file and no stored name, the default is "New Sound"; a stored name is used
    // until a file becomes current.
    EXPECT_EQ (presets.getPresetName(), "New Sound");
    presets.setStoredName ("Pad");
    EXPECT_EQ (presets.getPresetName(), "Pad");

    const auto bass = temp.folder.getChildFile ("Bass.tlv");
    ASSERT_TRUE (presets.save (bass, writerOfName()));
    EXPECT_EQ (presets.getPresetName(), "Bass");
    EXPECT_EQ (presets.getCurrentPresetPath(), bass.getFullPathName());

    // The stream holds the new file's name.
    juce::FileInputStream in (bass);
    EXPECT_EQ ((juce::uint32) in.readInt(), PresetList::stateMagic);
    EXPECT_EQ (in.readString(), "Bass");
    EXPECT_TRUE (dialogs->shown.empty());
}

TEST_F (PresetListTest, FailedSaveKeepsTheOldFileAndCurrentPresetAndTellsTheUser)
{
    const auto old = writePreset (temp.folder.getChildFile ("Old.tlv"), PresetList::stateMagic, "old");
    presets.setCurrentPreset (old);

    const auto target = temp.folder.getChildFile ("Lead.tlv");
    writePreset (target, PresetList::stateMagic, "lead");
    // The writer reports failure after writing four bytes, so the save must fail and leave both
    // the target and the current preset as they were.
    EXPECT_FALSE (presets.save (target, [] (juce::OutputStream& out) { out.writeInt (1); return false; }));
    // This is the size of the earlier "lead" preset: 4 bytes of magic plus "lead" and its
    // terminating zero byte, 5 bytes. The partial write never replaced it.
    EXPECT_EQ (target.getSize(), (juce::int64) 4 + 5);
    EXPECT_EQ (presets.getCurrentPresetPath(), old.getFullPathName());
    // The stored name follows the current file, so it is still "Old".
    EXPECT_EQ (presets.getStoredName(), "Old");
    ASSERT_EQ (dialogs->shown.size(), 1u);
    EXPECT_EQ (dialogs->shown[0].title, "Error");

    // A target whose folder cannot exist fails the same way.
    const auto blocked = temp.touch ("plain").getChildFile ("x.tlv");
    EXPECT_FALSE (presets.save (blocked, writerOfName()));
    EXPECT_EQ (dialogs->shown.size(), 2u);

    // So does a disk that fills up during the write.
    {
        // A 6-byte limit is shorter than magic plus "Lead" and its terminator (9 bytes), so the
        // write runs out of room part way through.
        test::ScopedFileSizeLimit fullDisk (6);
        ASSERT_TRUE (fullDisk.isApplied());
        EXPECT_FALSE (presets.save (target, writerOfName()));
    }
    // The earlier content is still in place after the failed write.
    EXPECT_EQ (target.getSize(), (juce::int64) 4 + 5);
    EXPECT_EQ (presets.getCurrentPresetPath(), old.getFullPathName());
    EXPECT_EQ (dialogs->shown.size(), 3u);
}

TEST_F (PresetListTest, SaveWritesThroughLinksKeepsPermissionsAndNeverReplacesAFolderOrAReadOnlyFile)
{
    // A link to a preset kept elsewhere stays a link; the file it leads to gets the sound.
    const auto real = writePreset (temp.folder.getChildFile ("Real.tlv"), PresetList::stateMagic, "real");
    const auto link = temp.folder.getChildFile ("Link.tlv");
    ASSERT_TRUE (real.createSymbolicLink (link, false));
    // The save goes through the link: the link stays a link, and the real file now holds the name
    // "Link", which is taken from the path that was saved.
    ASSERT_TRUE (presets.save (link, writerOfName()));
    EXPECT_TRUE (link.isSymbolicLink());
    {
        juce::FileInputStream in (real);
        EXPECT_EQ ((juce::uint32) in.readInt(), PresetList::stateMagic);
        EXPECT_EQ (in.readString(), "Link");
    }
    EXPECT_TRUE (dialogs->shown.empty());

    // A folder under the preset's name, even an empty one, is left in place and the user is told.
    const auto folder = temp.folder.getChildFile ("Folder.tlv");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_FALSE (presets.save (folder, writerOfName()));
    EXPECT_TRUE (folder.isDirectory());
    ASSERT_EQ (dialogs->shown.size(), 1u);
    EXPECT_EQ (dialogs->shown[0].title, "Error");

    // A file marked read-only is not replaced (also not for a process that may write anywhere).
    const auto locked = writePreset (temp.folder.getChildFile ("Locked.tlv"), PresetList::stateMagic, "locked");
    ASSERT_TRUE (locked.setReadOnly (true));
    EXPECT_FALSE (presets.save (locked, writerOfName()));
    // The read-only file keeps its old size: 4 bytes of magic plus "locked" and its terminator, 7
    // bytes.
    EXPECT_EQ (locked.getSize(), (juce::int64) 4 + 7);
    EXPECT_EQ (dialogs->shown.size(), 2u);

    // A replaced file keeps the permissions it had.
    namespace fs = std::filesystem;
    const auto privateFile = writePreset (temp.folder.getChildFile ("Private.tlv"), PresetList::stateMagic, "private");
    const auto path = privateFile.getFullPathName().toStdString();
    // The file is made readable and writable by its owner only, so the check after the save shows
    // these permissions survive the replacement.
    fs::permissions (path, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE (presets.save (privateFile, writerOfName()));
    EXPECT_EQ (fs::status (path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    juce::FileInputStream in (privateFile);
    in.readInt();
    EXPECT_EQ (in.readString(), "Private");
}

TEST_F (PresetListTest, FolderListingHoldsOnlyTlvFilesDirectlyInTheFolderSorted)
{
    // The folder mixes upper and lower case extensions, a file of another type, a hidden file,
    // endless files and a nested preset. Only a.tlv, b.TLV and B2.tlv are expected in the listing.
    temp.touch ("b.TLV");
    temp.touch ("a.tlv");
    temp.touch ("B2.tlv");
    temp.touch ("notes.txt");
    temp.touch (".hidden.tlv");
    temp.endlessFiles ("pipe.tlv", "zero.tlv");
    temp.folder.getChildFile ("c").createDirectory();
    temp.touch ("c/d.tlv");

    presets.setFolder (temp.folder);
    EXPECT_EQ (presets.getFolderPath(), temp.folder.getFullPathName());
    juce::StringArray names;
    for (const auto& file : presets.getFiles())
        names.add (file.getFileName());
    // The order ignores case: "b.TLV" sorts before "B2.tlv", and the upper case extension still
    // counts as a preset.
    EXPECT_EQ (names.joinIntoString ("|"), "a.tlv|b.TLV|B2.tlv");

    // A folder that does not exist is still accepted as the folder path, and it lists nothing.
    presets.setFolder (temp.folder.getChildFile ("missing"));
    EXPECT_TRUE (presets.getFiles().isEmpty());
    EXPECT_EQ (presets.getFolderPath(), temp.folder.getChildFile ("missing").getFullPathName());

    // A relative path is ignored, and the earlier folder stays set.
    presets.setFolderPath ("relative/folder");
    EXPECT_EQ (presets.getFolderPath(), temp.folder.getChildFile ("missing").getFullPathName());
}

TEST_F (PresetListTest, LoadingMakesOnlyAReadFileCurrent)
{
    const auto good = writePreset (temp.folder.getChildFile ("Good.tlv"), PresetList::stateMagic, "good");
    const auto wrongMagic = writePreset (temp.folder.getChildFile ("Wrong.tlv"), 0x12345678u, "x");
    const auto refused = writePreset (temp.folder.getChildFile ("Newer.tlv"), PresetList::stateMagic, "refuse");
    const auto tooShort = temp.touch ("Short.tlv");

    // A successful load makes the file current, takes its name and runs afterRead once.
    EXPECT_TRUE (presets.loadFile (good, reader, afterRead));
    EXPECT_EQ (presets.getPresetName(), "Good");
    EXPECT_EQ (hostUpdates, 1);

    // The wrong magic, the reader's refusal and the empty file all fail without changing the
    // current preset.
    for (const auto& bad : { wrongMagic, refused, tooShort })
    {
        SCOPED_TRACE (bad.getFileName());
        EXPECT_FALSE (presets.loadFile (bad, reader, afterRead));
        EXPECT_EQ (presets.getCurrentPresetPath(), good.getFullPathName());
    }
    // The count rises from 1 to 4, so each of these three failed attempts still ran afterRead
    // once.
    EXPECT_EQ (hostUpdates, 4);
    // A missing file, and the pipe and device below, fail before afterRead, so the count stays at
    // 4.
    EXPECT_FALSE (presets.loadFile (temp.folder.getChildFile ("missing.tlv"), reader, afterRead));
    // A pipe or a device under a preset's name is not opened: it would wait or never end.
    for (const auto& endless : temp.endlessFiles ("Pipe.tlv", "Zero.tlv"))
        EXPECT_FALSE (presets.loadFile (endless, reader, afterRead));
    EXPECT_EQ (hostUpdates, 4);
    // loadFile raises no dialogs for any of its failures; load by index does raise them.
    EXPECT_TRUE (dialogs->shown.empty());
}

TEST_F (PresetListTest, NamesThatAreNoUtf8TextAreListedUnderTheirReadableNameAndLoad)
{
    // Raw bytes of the name, and the name it is listed under.
    struct Case { const char* bytes; const char* listed; };
    // Each case pairs raw name bytes with the readable name the listing is expected to show. A
    // null listed name means the file must not be touched.
    const Case cases[] = {
        { "Pad\xff\xfe.tlv", "Pad\xc3\xbf\xc3\xbe.tlv" },         // Latin-1 bytes read as Latin-1
        { "Caf\xe9 Noir.tlv", "Caf\xc3\xa9 Noir.tlv" },
        { "Bell\x81.tlv", "Bell_.tlv" },                         // no printable Latin-1 character
        { "Hall \xe2\x82.tlv", "Hall \xc3\xa2_.tlv" },            // a character cut short
        { "Organ\xe9.TLV", "Organ\xc3\xa9 1.tlv" },                // the readable name is taken
        { "Skip\xff.txt", nullptr },                             // not a preset: left alone
    };
    // This file already takes the readable name of the "Organ" case, so that case must be listed
    // with " 1" added.
    writePreset (temp.folder.getChildFile (juce::String::fromUTF8 ("Organ\xc3\xa9.tlv")), PresetList::stateMagic, "taken");
    const std::string folder = temp.folder.getFullPathName().toStdString() + "/";
    for (const auto& c : cases)
    {
        // Each file is written under a plain name and holds "case N", where N is its index in
        // cases. The rename then gives it the raw bytes, which a juce::File path cannot hold.
        writePreset (temp.folder.getChildFile ("staged"), PresetList::stateMagic, "case " + juce::String (&c - cases));
        ASSERT_EQ (std::rename ((folder + "staged").c_str(), (folder + c.bytes).c_str()), 0);
    }

    presets.setFolder (temp.folder);
    juce::StringArray listed;
    for (const auto& file : presets.getFiles())
        listed.add (file.getFileName());
    for (const auto& c : cases)
    {
        if (c.listed == nullptr)
        {
            EXPECT_TRUE (std::filesystem::exists (folder + c.bytes)) << c.bytes;
            continue;
        }
        const auto name = juce::String::fromUTF8 (c.listed);
        const int index = listed.indexOf (name);
        ASSERT_GE (index, 0) << name << " in " << listed.joinIntoString ("|");
        // Loading by list index must open the file under its readable name and find the content
        // first written for that case.
        EXPECT_TRUE (presets.load (index, reader, afterRead)) << name;
        EXPECT_EQ (lastReadName, "case " + juce::String (&c - cases)) << "the content kept";
        // The preset name is the listed file name without its extension.
        EXPECT_EQ (presets.getPresetName(), name.upToLastOccurrenceOf (".", false, false));
    }
    // Six entries: the five renamed presets plus the file that already took the readable name.
    EXPECT_EQ (listed.size(), 6) << listed.joinIntoString ("|");
    EXPECT_TRUE (dialogs->shown.empty());
    std::filesystem::remove (folder + "Skip\xff.txt");
}

TEST_F (PresetListTest, LoadByIndexAlertsOnEveryFailure)
{
    writePreset (temp.folder.getChildFile ("a.tlv"), PresetList::stateMagic, "a");
    writePreset (temp.folder.getChildFile ("b.tlv"), 0u, "b");
    presets.setFolder (temp.folder);
    // The last open folder is cleared, so the check after the first load shows that load sets it.
    ContentFolders::lastOpenFolder = juce::File();

    EXPECT_TRUE (presets.load (0, reader, afterRead));
    EXPECT_EQ (lastReadName, "a");
    EXPECT_EQ (ContentFolders::lastOpenFolder, temp.folder);
    EXPECT_TRUE (dialogs->shown.empty());

    // Index 1 holds a file with the wrong magic, 2 is past the two listed files, and -1 is
    // negative. Each failure raises one "Error" dialog with the same message.
    EXPECT_FALSE (presets.load (1, reader, afterRead));
    EXPECT_FALSE (presets.load (2, reader, afterRead));
    EXPECT_FALSE (presets.load (-1, reader, afterRead));
    ASSERT_EQ (dialogs->shown.size(), 3u);
    for (const auto& shown : dialogs->shown)
    {
        EXPECT_EQ (shown.title, "Error");
        EXPECT_EQ (shown.message, "Failed to load file.");
    }
    // The failed loads leave the name of the file loaded last.
    EXPECT_EQ (presets.getPresetName(), "a");
}

TEST (UnusedFileTest, NumbersNamesUntilOneIsFree)
{
    TempFolder temp;
    const auto& f = temp.folder;
    auto name = [] (const juce::File& file) { return file.getFileName(); };

    // A name without a number gets " 1" even when the plain name is still free.
    EXPECT_EQ (name (getUnusedFileWithExtension (f.getChildFile ("Bass.tlv"), ".tlv")), "Bass 1.tlv");
    temp.touch ("Bass.tlv");
    EXPECT_EQ (name (getUnusedFileWithExtension (f.getChildFile ("Bass.tlv"), ".tlv")), "Bass 1.tlv");
    temp.touch ("Bass 1.tlv");
    temp.touch ("Bass 2.tlv");
    EXPECT_EQ (name (getUnusedFileWithExtension (f.getChildFile ("Bass.tlv"), ".tlv")), "Bass 3.tlv");
    EXPECT_EQ (getUnusedFileWithExtension (f.getChildFile ("Bass.tlv"), ".tlv").getParentDirectory(), f);

    // A name that already ends in a number is returned as it is while it is free, and its number
    // is raised by one once it is taken.
    EXPECT_EQ (name (getUnusedFileWithExtension (f.getChildFile ("Take 10.tlv"), ".tlv")), "Take 10.tlv");
    temp.touch ("Take 10.tlv");
    EXPECT_EQ (name (getUnusedFileWithExtension (f.getChildFile ("Take 10.tlv"), ".tlv")), "Take 11.tlv");

    temp.touch ("Pad 1 1.tlv");
    EXPECT_EQ (name (getUnusedFileWithExtension (f.getChildFile ("Pad 1 1.tlv"), ".tlv")), "Pad 2 2.tlv");

    // getUnusedFile applies the same numbering to a name without an extension, such as a folder.
    EXPECT_EQ (name (getUnusedFile (f.getChildFile ("untitled folder"))), "untitled folder 1");
    f.getChildFile ("untitled folder 1").createDirectory();
    EXPECT_EQ (name (getUnusedFile (f.getChildFile ("untitled folder"))), "untitled folder 2");
}

TEST (ContentFoldersTest, UserPresetsPathIsTakenAsItIs)
{
    TempFolder temp;
    const auto missing = temp.folder.getChildFile ("nowhere/presets");
    // The global setting is saved and put back afterwards, so later tests see its old value.
    const auto saved = GlobalSettings::userPresetsPath;
    GlobalSettings::userPresetsPath = missing;
    // The configured path is returned even though it does not exist, and asking for it does not
    // create it.
    EXPECT_EQ (ContentFolders::getUserPresetsFolder(), missing);
    EXPECT_FALSE (missing.exists());
    GlobalSettings::userPresetsPath = saved;
}
}
