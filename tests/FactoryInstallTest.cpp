// The install step of the main command: it puts the built factory content
// where the engine looks for it, replaces what an earlier install put there,
// drops what the build no longer has, and never touches a user's file: not
// one they changed since it was installed, nor one behind a link.

#include "engine/persistence/ContentFolders.h"
#include "platform/ContentRoots.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

namespace talvora
{
namespace
{
/** Sets environment variables (nothing: unset) for the process and the
    scripts it starts, and puts them back afterwards. */
class ScopedEnvironment
{
public:
    explicit ScopedEnvironment (const std::map<std::string, std::optional<std::string>>& values)
    {
        for (const auto& [name, value] : values)
        {
            const char* old = std::getenv (name.c_str());
            previous[name] = old != nullptr ? std::optional<std::string> (old) : std::nullopt;
            set (name, value);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : previous)
            set (name, value);
    }

private:
    static void set (const std::string& name, const std::optional<std::string>& value)
    {
        if (value.has_value())
            setenv (name.c_str(), value->c_str(), 1);
        else
            unsetenv (name.c_str());
    }
    std::map<std::string, std::optional<std::string>> previous;
};

struct Installed
{
    int status;
    juce::String said; // what the script printed, both streams
};

Installed install (const juce::File& built)
{
    const auto script = juce::File (TALVORA_SOURCE_DIR).getChildFile ("scripts/install-factory-content.sh");
    const auto said = built.getSiblingFile ("install.log");
    const auto command = "bash '" + script.getFullPathName() + "' '" + built.getFullPathName() + "' >'"
                         + said.getFullPathName() + "' 2>&1";
    const int status = std::system (command.toRawUTF8());
    return { status, said.loadFileAsString() };
}

/** A build's output with these files (path relative to it, text). */
void makeBuild (const juce::File& built, const std::map<juce::String, juce::String>& files)
{
    built.deleteRecursively();
    for (auto* folder : { "Factory Presets", "Factory Models", "Factory Samples" })
        built.getChildFile (folder).createDirectory();
    for (const auto& [path, text] : files)
    {
        built.getChildFile (path).getParentDirectory().createDirectory();
        built.getChildFile (path).replaceWithText (text);
    }
}

TEST (FactoryInstall, GoesWhereTheEngineLooksForEveryWayTheRootsCanBeSet)
{
    struct Case
    {
        const char* what;
        std::optional<std::string> xdgDataHome; // relative to the test's folder when it does not start with "/"
    };
    const Case cases[] = {
        { "an absolute XDG_DATA_HOME", "/data" },
        { "no XDG_DATA_HOME: the home folder's .local/share", std::nullopt },
        { "an empty XDG_DATA_HOME counts as none", "" },
        { "a relative XDG_DATA_HOME counts as none", "relative/data" },
    };

    test::TempFolder temp;
    const auto built = temp.folder.getChildFile ("built");
    makeBuild (built, { { "Factory Presets/New Sound.tlv", "new" }, { "Factory Presets/Pads/Wide.tlv", "wide" },
                        { "Factory Models/Comb.txt", "comb" }, { "Factory Samples/Click.wav", "click" } });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto root = temp.folder.getChildFile (juce::String (c.what).retainCharacters ("abcdefghijklmnopqrstuvwxyz"));
        auto xdg = c.xdgDataHome;
        if (xdg.has_value() && xdg->rfind ("/", 0) == 0)
            xdg = (root.getFullPathName() + juce::String (*xdg)).toStdString();
        ScopedEnvironment environment ({ { "HOME", root.getChildFile ("home").getFullPathName().toStdString() },
                                         { "XDG_DATA_HOME", xdg } });

        ASSERT_EQ (install (built).status, 0);
        EXPECT_EQ (ContentFolders::getFactoryPresetsFolder().getChildFile ("Pads/Wide.tlv").loadFileAsString(), "wide");
        EXPECT_EQ (ContentFolders::getFactoryPresetsFolder().getChildFile ("New Sound.tlv").loadFileAsString(), "new");
        EXPECT_EQ (ContentFolders::getFactoryModelsFolder().getChildFile ("Comb.txt").loadFileAsString(), "comb");
        EXPECT_EQ (ContentFolders::getFactorySamplesFolder().getChildFile ("Click.wav").loadFileAsString(), "click");
        EXPECT_TRUE (ContentRoots::getCommonContentFolder().isAChildOf (root));
    }
}

/** A user's content folders, the test's own, for the length of a test. */
struct UserSetting
{
    test::TempFolder temp;
    ScopedEnvironment environment { { { "HOME", temp.folder.getChildFile ("home").getFullPathName().toStdString() },
                                      { "XDG_DATA_HOME", temp.folder.getChildFile ("data").getFullPathName().toStdString() },
                                      { "TALVORA_DOCUMENTS_DIR", temp.folder.getChildFile ("documents").getFullPathName().toStdString() },
                                      { "TALVORA_APPDATA_DIR", temp.folder.getChildFile ("appdata").getFullPathName().toStdString() } } };
    juce::File built = temp.folder.getChildFile ("built");
    juce::File content = ContentRoots::getCommonContentFolder();
};

TEST (FactoryInstall, ReplacesAndDropsFactoryFilesAndLeavesEveryUserFileAlone)
{
    UserSetting user;
    const auto& built = user.built;
    const auto factory = ContentFolders::getFactoryPresetsFolder();
    const auto models = ContentFolders::getFactoryModelsFolder();

    // What a user has: their own presets and models, the device state, and
    // files of their own among the factory files.
    const std::map<juce::File, juce::String> userFiles = {
        { ContentFolders::getUserPresetsFolder().getChildFile ("Pads/Wide.tlv"), "my wide" },
        { ContentFolders::getUserPresetsFolder().getChildFile ("Old.tlv"), "my old" },
        { ContentFolders::getUserModelsFolder().getChildFile ("Comb.txt"), "my comb" },
        { ContentRoots::getUserApplicationDataRoot().getChildFile ("Talvora/AudioAndMidiSettings.xml"), "<devices/>" },
        { factory.getChildFile ("Pads/Mine.tlv"), "mine" },
        { factory.getChildFile ("Mine/Only.tlv"), "only" },
    };
    for (const auto& [file, text] : userFiles)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
    }

    makeBuild (built, { { "Factory Presets/Pads/Wide.tlv", "wide 1" }, { "Factory Presets/Old.tlv", "old" },
                        { "Factory Presets/Leads/Gone.tlv", "gone" }, { "Factory Presets/Pads/Edited.tlv", "edited" },
                        { "Factory Models/Comb.txt", "comb 1" } });
    ASSERT_EQ (install (built).status, 0);
    EXPECT_EQ (factory.getChildFile ("Old.tlv").loadFileAsString(), "old");
    // A factory file the user changed after installing it is theirs now.
    factory.getChildFile ("Pads/Edited.tlv").replaceWithText ("changed by the user");

    // The next build changes one preset and no longer has three.
    makeBuild (built, { { "Factory Presets/Pads/Wide.tlv", "wide 2" }, { "Factory Models/Comb.txt", "comb 1" } });
    ASSERT_EQ (install (built).status, 0);

    EXPECT_EQ (factory.getChildFile ("Pads/Wide.tlv").loadFileAsString(), "wide 2");
    EXPECT_EQ (models.getChildFile ("Comb.txt").loadFileAsString(), "comb 1");
    EXPECT_FALSE (factory.getChildFile ("Old.tlv").exists());
    EXPECT_FALSE (factory.getChildFile ("Leads").exists()) << "a folder the build emptied goes too";
    EXPECT_EQ (factory.getChildFile ("Pads/Edited.tlv").loadFileAsString(), "changed by the user");
    for (const auto& [file, text] : userFiles)
        EXPECT_EQ (file.loadFileAsString(), text) << file.getFullPathName();

    // Nothing the engine lists is left behind by the install itself.
    EXPECT_EQ (ContentFolders::listFiles (factory.getChildFile ("Pads"), ".tlv").size(), 3);
    EXPECT_TRUE (factory.getChildFile ("Pads").findChildFiles (juce::File::findFiles, false, ".installing*").isEmpty());
}

TEST (FactoryInstall, KeepsAFactoryFileTheUserChangedOrMadeAndSaysSo)
{
    struct Case
    {
        const char* what;
        const char* path;
        std::optional<juce::String> firstBuild, byTheUser, nextBuild;
        juce::String afterwards;
        const char* said; // the note on the file, when one is due
    };
    const Case cases[] = {
        { "a preset saved over with the header's Save", "Factory Presets/Basses/Acid.tlv", "acid 1", "my acid", "acid 2",
          "my acid", "(changed since it was installed)" },
        { "a model saved over from the model editor", "Factory Models/Comb.txt", "comb 1", "my comb", "comb 2", "my comb",
          "(changed since it was installed)" },
        { "a file of the user's own that the build now has too", "Factory Presets/Pads/Mine.tlv", std::nullopt, "mine",
          "factory mine", "mine", "(not put there by an install)" },
        { "a file nobody changed follows the build", "Factory Presets/Pads/Same.tlv", "same 1", std::nullopt, "same 2",
          "same 2", nullptr },
        { "a file saved back as the factory had it follows the build", "Factory Models/Steady.txt", "steady 1", "steady 1",
          "steady 2", "steady 2", nullptr },
    };

    UserSetting user;
    const auto buildOf = [&] (auto member)
    {
        std::map<juce::String, juce::String> files;
        for (const auto& c : cases)
            if ((c.*member).has_value())
                files[c.path] = *(c.*member);
        return files;
    };
    makeBuild (user.built, buildOf (&Case::firstBuild));
    ASSERT_EQ (install (user.built).status, 0);
    for (const auto& c : cases)
        if (c.byTheUser.has_value())
        {
            user.content.getChildFile (c.path).getParentDirectory().createDirectory();
            user.content.getChildFile (c.path).replaceWithText (*c.byTheUser);
        }

    // The next build, installed twice: what was kept stays kept.
    makeBuild (user.built, buildOf (&Case::nextBuild));
    for (int round = 0; round < 2; ++round)
    {
        const auto result = install (user.built);
        ASSERT_EQ (result.status, 0) << result.said;
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + ", install " + juce::String (round + 1));
            const auto file = user.content.getChildFile (c.path);
            EXPECT_EQ (file.loadFileAsString(), c.afterwards);
            const auto note = "kept " + file.getFullPathName() + " ";
            if (c.said != nullptr)
                EXPECT_TRUE (result.said.contains (note + c.said)) << result.said;
            else
                EXPECT_FALSE (result.said.contains (note)) << result.said;
        }
    }
}

TEST (FactoryInstall, WritesAndRemovesNothingThroughALinkNorOverAFileInTheWay)
{
    UserSetting user;
    const auto presets = user.content.getChildFile ("Factory Presets");
    const auto models = user.content.getChildFile ("Factory Models");
    makeBuild (user.built, { { "Factory Presets/Basses/Acid.tlv", "acid 1" }, { "Factory Presets/Basses/Old.tlv", "old" },
                             { "Factory Presets/Lead.tlv", "lead 1" }, { "Factory Models/Comb.txt", "comb 1" } });
    ASSERT_EQ (install (user.built).status, 0);

    // The user puts a folder of their own in the place of "Basses" (with a
    // copy of a factory preset among their sounds) and a model of their own
    // in the place of a factory model, both as links.
    const auto myBasses = user.temp.folder.getChildFile ("documents/My Basses");
    const auto myComb = user.temp.folder.getChildFile ("documents/My Comb.txt");
    const std::map<juce::String, juce::String> mine { { "Acid.tlv", "my acid" }, { "Old.tlv", "old" }, { "Own.tlv", "own" } };
    for (const auto& [name, text] : mine)
    {
        myBasses.createDirectory();
        myBasses.getChildFile (name).replaceWithText (text);
    }
    myComb.replaceWithText ("my comb");
    ASSERT_TRUE (presets.getChildFile ("Basses").deleteRecursively());
    ASSERT_TRUE (models.getChildFile ("Comb.txt").deleteFile());
    ASSERT_TRUE (myBasses.createSymbolicLink (presets.getChildFile ("Basses"), false));
    ASSERT_TRUE (myComb.createSymbolicLink (models.getChildFile ("Comb.txt"), false));

    // A file of theirs has the name of a folder the next build brings.
    presets.getChildFile ("Keys").replaceWithText ("my keys");

    // The next build changes both, adds a bass and no longer has Old.
    makeBuild (user.built, { { "Factory Presets/Basses/Acid.tlv", "acid 2" }, { "Factory Presets/Basses/New.tlv", "new" },
                             { "Factory Presets/Lead.tlv", "lead 2" }, { "Factory Models/Comb.txt", "comb 2" },
                             { "Factory Presets/Keys/Piano.tlv", "piano" } });
    const auto result = install (user.built);
    ASSERT_EQ (result.status, 0) << result.said;

    EXPECT_EQ (presets.getChildFile ("Lead.tlv").loadFileAsString(), "lead 2") << "the rest is installed";
    EXPECT_TRUE (presets.getChildFile ("Basses").isSymbolicLink());
    EXPECT_TRUE (models.getChildFile ("Comb.txt").isSymbolicLink());
    EXPECT_EQ (myComb.loadFileAsString(), "my comb");
    EXPECT_EQ (presets.getChildFile ("Keys").loadFileAsString(), "my keys");
    const auto inMyBasses = myBasses.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    EXPECT_EQ (inMyBasses.size(), (int) mine.size());
    for (const auto& [name, text] : mine)
        EXPECT_EQ (myBasses.getChildFile (name).loadFileAsString(), text) << name;
    for (const auto& link : { presets.getChildFile ("Basses"), models.getChildFile ("Comb.txt") })
        EXPECT_TRUE (result.said.contains ("kept the link " + link.getFullPathName())) << result.said;
}

TEST (FactoryInstall, FinishesPastWhatIsNoRegularFileAndNamesAChecksumToolWouldEscape)
{
    UserSetting user;
    const auto presets = user.content.getChildFile ("Factory Presets");
    makeBuild (user.built, { { "Factory Presets/Lead.tlv", "lead 1" }, { "Factory Presets/Old.tlv", "old" } });
    ASSERT_EQ (install (user.built).status, 0);

    // Pipes in the place of an installed file, of one the build drops and of
    // one it brings; names with a backslash and a line break in the build.
    const juce::StringArray pipes { "Lead.tlv", "Old.tlv", "Pipe.tlv" };
    for (const auto& name : pipes)
    {
        presets.getChildFile (name).deleteFile();
        ASSERT_EQ (::mkfifo (presets.getChildFile (name).getFullPathName().toRawUTF8(), 0644), 0);
    }
    makeBuild (user.built, { { "Factory Presets/Lead.tlv", "lead 2" }, { "Factory Presets/Pipe.tlv", "pipe" },
                             { "Factory Presets/Back\\slash.tlv", "back" }, { "Factory Presets/Line\nBreak.tlv", "line" },
                             { "Factory Presets/New.tlv", "new" } });

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("install " + juce::String (round + 1));
        const auto result = install (user.built);
        ASSERT_EQ (result.status, 0) << result.said;
        EXPECT_EQ (presets.getChildFile ("Back\\slash.tlv").loadFileAsString(), "back");
        EXPECT_EQ (presets.getChildFile ("New.tlv").loadFileAsString(), "new");
        EXPECT_FALSE (presets.getChildFile ("Line\nBreak.tlv").exists());
        EXPECT_TRUE (result.said.contains ("skipped 'Factory Presets/Line\\nBreak.tlv' (a line break in its name)")) << result.said;
        for (const auto& name : pipes)
        {
            EXPECT_TRUE (std::filesystem::is_fifo (presets.getChildFile (name).getFullPathName().toStdString())) << name;
            // The dropped file's line leaves the list at the first install.
            if (round == 0 || name != "Old.tlv")
            {
                EXPECT_TRUE (result.said.contains ("kept " + presets.getChildFile (name).getFullPathName() + " (not a regular file)"))
                    << name << "\n" << result.said;
            }
        }
    }
}

TEST (FactoryInstall, KeepsASaveMadeWhileItInstalls)
{
    UserSetting user;
    const auto presets = user.content.getChildFile ("Factory Presets");
    makeBuild (user.built, { { "Factory Presets/Acid.tlv", "acid 1" }, { "Factory Presets/Old.tlv", "old" } });
    ASSERT_EQ (install (user.built).status, 0);

    // An install command that, once it has copied a file beside its target,
    // lets the user save over the target (or make it) before the move; and
    // a checksum command that, once it has found the file the build drops
    // unchanged, lets the user save over that file before it is removed.
    const auto bin = user.temp.folder.getChildFile ("bin");
    bin.createDirectory();
    const auto installShim = bin.getChildFile ("install");
    ASSERT_TRUE (installShim.replaceWithText ("#!/bin/bash\n"
                                              "PATH=\"${PATH#*:}\" install \"$@\" || exit\n"
                                              "temporary=\"${@: -1}\"\n"
                                              "name=\"${temporary##*/}\"\n"
                                              "printf 'saved meanwhile' > \"${temporary%/*}/${name#.installing.*.}\"\n",
                                              false, false, nullptr));
    const auto checksumShim = bin.getChildFile ("sha256sum");
    ASSERT_TRUE (checksumShim.replaceWithText ("#!/bin/bash\n"
                                               "sum=\"$(PATH=\"${PATH#*:}\" sha256sum \"$@\")\" || exit\n"
                                               "printf '%s\\n' \"$sum\"\n"
                                               "[ \"$sum\" != \"$(printf old | PATH=\"${PATH#*:}\" sha256sum)\" ] || "
                                               "printf 'saved meanwhile' > '" + presets.getChildFile ("Old.tlv").getFullPathName() + "'\n",
                                               false, false, nullptr));
    for (const auto& shim : { installShim, checksumShim })
        ASSERT_TRUE (shim.setExecutePermission (true));
    ScopedEnvironment path ({ { "PATH", (bin.getFullPathName() + ":" + juce::String (std::getenv ("PATH"))).toStdString() } });

    makeBuild (user.built, { { "Factory Presets/Acid.tlv", "acid 2" }, { "Factory Presets/Fresh.tlv", "fresh" } });
    const auto result = install (user.built);
    ASSERT_EQ (result.status, 0) << result.said;
    const std::map<juce::String, juce::String> notes { { "Acid.tlv", "(changed while installing)" },
                                                       { "Fresh.tlv", "(made while installing)" },
                                                       { "Old.tlv", "(changed while installing)" } };
    for (const auto& [name, note] : notes)
    {
        EXPECT_EQ (presets.getChildFile (name).loadFileAsString(), "saved meanwhile") << name;
        EXPECT_TRUE (result.said.contains ("kept " + presets.getChildFile (name).getFullPathName() + " " + note)) << result.said;
    }
    for (const auto* sideName : { ".installing*", ".removing*" })
        EXPECT_TRUE (presets.findChildFiles (juce::File::findFiles, false, sideName).isEmpty()) << sideName;
}
}
}
