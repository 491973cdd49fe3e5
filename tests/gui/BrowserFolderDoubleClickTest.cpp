// Folders double-clicked with the mouse in the preset browser, in the
// plug-in's editor and in the standalone program: a factory folder, a user
// folder and a user folder that is a link to one elsewhere, each twice. A
// double-click scans the folder's tree anew, which deletes the item that was
// clicked while its click is still being handled.

#include "app/MainAppWindow.h"
#include "app/TalvoraApplication.h"
#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "engine/persistence/ContentFolders.h"
#include "platform/DialogService.h"
#include "support/MessagePump.h"
#include "support/Mouse.h"
#include "support/TempFolder.h"
#include "support/TestWindow.h"
#include "ui/editor/EditorComponent.h"
#include "ui/editor/GlissaroAudioProcessorEditor.h"
#include "ui/editor/HeaderComponent.h"
#include "ui/editor/MainComponent.h"
#include "ui/editor/browser/MFileTreeComponent.h"
#include "ui/editor/browser/PresetsComponent.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
/** A factory folder, a user folder and a linked user folder, made before
    the engine starts its folder scans. */
struct DoubleClickFolders
{
    test::TempFolder temp;
    juce::File user = temp.folder.getChildFile ("User Presets");
    juce::File elsewhere = temp.folder.getChildFile ("Elsewhere");
    juce::File factoryBasses = ContentFolders::getFactoryPresetsFolder().getChildFile ("Basses");
    juce::File userLeads = user.getChildFile ("Leads");
    juce::File linked = user.getChildFile ("Linked");
    bool made = make();

    bool make()
    {
        GlobalSettings::userPresetsPath = user;
        return userLeads.createDirectory() && elsewhere.createDirectory() && factoryBasses.createDirectory()
            && elsewhere.createSymbolicLink (linked, false);
    }
    ~DoubleClickFolders() { factoryBasses.deleteRecursively(); }
};

/** One of the two programs, started with the browser showing. */
struct RunningProgram
{
    virtual ~RunningProgram() = default;
    /** The component on the desktop that takes the mouse events. */
    virtual juce::Component& window() = 0;
    virtual MainComponent& main() = 0;
    virtual MEngine& engine() = 0;
};

struct PluginEditor : RunningProgram
{
    GlissaroAudioProcessor processor;
    std::unique_ptr<GlissaroAudioProcessorEditor> editor { new GlissaroAudioProcessorEditor (processor) };
    TestWindow testWindow { *editor };

    juce::Component& window() override { return testWindow.getContent(); }
    MainComponent& main() override { return *editor->getMainComponent(); }
    MEngine& engine() override { return processor.getEngine(); }
};

struct Standalone : RunningProgram
{
    std::unique_ptr<TalvoraApplication> app = start();

    static std::unique_ptr<TalvoraApplication> start()
    {
        auto started = std::make_unique<TalvoraApplication>();
        started->initialise ({});
        return started;
    }
    ~Standalone() override
    {
        app->shutdown();
        app.reset();
    }

    juce::Component& window() override { return *app->mainWindow; }
    MainComponent& main() override { return *app->mainWindow->getMainComponent(); }
    MEngine& engine() override { return *app->getEngine(); }
};
}

TEST (PresetBrowserFolders, SurviveDoubleClicksOnEveryKindOfFolderInBothPrograms)
{
    struct Program
    {
        const char* name;
        std::function<std::unique_ptr<RunningProgram>()> start;
    };
    const Program programs[] = {
        { "plug-in editor", [] { return std::unique_ptr<RunningProgram> (new PluginEditor()); } },
        { "standalone program", [] { return std::unique_ptr<RunningProgram> (new Standalone()); } },
    };

    for (auto& program : programs)
    {
        SCOPED_TRACE (program.name);
        DoubleClickFolders folders;
        ASSERT_TRUE (folders.made);
        DialogService::set (std::make_shared<ScriptedDialogService>());
        {
            auto running = program.start();
            auto& main = running->main();
            main.headerComponent->presetsButton->triggerClick();
            pumpPending();
            ASSERT_NE (main.editorComponent->presetBrowser, nullptr);
            auto& browser = *main.editorComponent->presetBrowser;

            struct Case
            {
                const char* kind;
                MFileTreeComponent& tree;
                juce::File folder;
            };
            const Case cases[] = {
                { "factory", *browser.factoryTree, folders.factoryBasses },
                { "user", *browser.userTree, folders.userLeads },
                { "linked", *browser.userTree, folders.linked },
            };

            Mouse mouse (running->window());
            for (auto& c : cases)
            {
                for (int round = 1; round <= 2; ++round)
                {
                    SCOPED_TRACE (juce::String (c.kind) + " folder, double-click " + juce::String (round));
                    // Each double-click rebuilds the tree: the folder's item is
                    // found anew, once the tree shows it where it is clicked.
                    juce::Point<int> centre;
                    ASSERT_TRUE (pumpUntil ([&]
                    {
                        auto* item = c.tree.findItem (c.folder);
                        if (item == nullptr)
                            return false;
                        centre = item->getItemPosition (true).getCentre();
                        return c.tree.getItemAt (centre.y) == item;
                    }));
                    const auto at = running->window().getLocalPoint (&c.tree, centre);
                    mouse.rest();
                    mouse.click (at);
                    mouse.click (at);

                    EXPECT_EQ (running->engine().presets.getFolderPath(), c.folder.getFullPathName());
                    EXPECT_EQ (c.tree.getSelectedFile(), c.folder);
                }
            }
            juce::PopupMenu::dismissAllActiveMenus();
        }
        pumpPending();
        DialogService::set (nullptr);
    }
}
}
