// The install step of the main command: it puts the built factory content
// where the engine looks for it, replaces what an earlier install put there,
// drops what the build no longer has, and never touches a user's file.

#include "engine/persistence/ContentFolders.h"
#include "platform/ContentRoots.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

int install (const juce::File& built)
{
    const auto script = juce::File (TALVORA_SOURCE_DIR).getChildFile ("scripts/install-factory-content.sh");
    const auto command = "bash '" + script.getFullPathName() + "' '" + built.getFullPathName() + "' >/dev/null 2>&1";
    return std::system (command.toRawUTF8());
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

        ASSERT_EQ (install (built), 0);
        EXPECT_EQ (ContentFolders::getFactoryPresetsFolder().getChildFile ("Pads/Wide.tlv").loadFileAsString(), "wide");
        EXPECT_EQ (ContentFolders::getFactoryPresetsFolder().getChildFile ("New Sound.tlv").loadFileAsString(), "new");
        EXPECT_EQ (ContentFolders::getFactoryModelsFolder().getChildFile ("Comb.txt").loadFileAsString(), "comb");
        EXPECT_EQ (ContentFolders::getFactorySamplesFolder().getChildFile ("Click.wav").loadFileAsString(), "click");
        EXPECT_TRUE (ContentRoots::getCommonContentFolder().isAChildOf (root));
    }
}

TEST (FactoryInstall, ReplacesAndDropsFactoryFilesAndLeavesEveryUserFileAlone)
{
    test::TempFolder temp;
    const auto built = temp.folder.getChildFile ("built");
    ScopedEnvironment environment ({ { "HOME", temp.folder.getChildFile ("home").getFullPathName().toStdString() },
                                     { "XDG_DATA_HOME", temp.folder.getChildFile ("data").getFullPathName().toStdString() },
                                     { "TALVORA_DOCUMENTS_DIR", temp.folder.getChildFile ("documents").getFullPathName().toStdString() },
                                     { "TALVORA_APPDATA_DIR", temp.folder.getChildFile ("appdata").getFullPathName().toStdString() } });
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
    ASSERT_EQ (install (built), 0);
    EXPECT_EQ (factory.getChildFile ("Old.tlv").loadFileAsString(), "old");
    // A factory file the user changed after installing it is theirs now.
    factory.getChildFile ("Pads/Edited.tlv").replaceWithText ("changed by the user");

    // The next build changes one preset and no longer has three.
    makeBuild (built, { { "Factory Presets/Pads/Wide.tlv", "wide 2" }, { "Factory Models/Comb.txt", "comb 1" } });
    ASSERT_EQ (install (built), 0);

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
}
}
