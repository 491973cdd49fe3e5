// The factory content as a new user meets it after the main command's
// install: "New" loads "New Sound", previous and next walk the root folder,
// the browser's factory tree shows the category folders and choosing one
// fills the header's menu, the model box offers every factory model, and the
// panels show a loaded preset before any audio runs.

#include "engine/persistence/ContentFolders.h"
#include "engine/GlissaroAudioProcessor.h"
#include "engine/parameters/ParameterId.h"
#include "platform/DialogService.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"
#include "support/TestWindow.h"
#include "tools/talvora-factory/ScopedContentRoot.h"
#include "ui/editor/EditorComponent.h"
#include "ui/editor/GlissaroAudioProcessorEditor.h"
#include "ui/editor/panels/FilterComponent.h"
#include "ui/editor/panels/GlissaroTalvoraComponent.h"
#include "ui/editor/browser/MTableListBox.h"
#include "ui/editor/HeaderComponent.h"
#include "ui/editor/browser/MFileTreeComponent.h"
#include "ui/editor/MainComponent.h"
#include "ui/editor/browser/PresetsComponent.h"
#include "ui/widgets/MComboBox.h"
#include "ui/widgets/RotaryKnob.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace talvora::gui
{
namespace
{
/** Fresh roots with the build's factory content installed by the install
    script, and an engine and editor started on them, as after the main command. */
struct InstalledContent
{
    // Members start in declaration order: the temporary home exists first, the scoped roots point
    // into it next, and the install script runs last, once those roots are in place.
    test::TempFolder home;
    ScopedContentRoot roots { home.folder };
    // The result is kept rather than thrown, so each test can stop at its first ASSERT_TRUE when
    // the install failed.
    bool installed = install();

    static bool install()
    {
        const auto script = juce::File (TALVORA_SOURCE_DIR).getChildFile ("scripts/install-factory-content.sh");
        // TALVORA_FACTORY_CONTENT is joined by adjacent-literal concatenation, so it must be a
        // string literal; both paths are single-quoted for the shell, and the script's output is
        // discarded.
        const auto command = "bash '" + script.getFullPathName() + "' '" TALVORA_FACTORY_CONTENT "' >/dev/null";
        // Only an exit status of zero counts as installed; any failure of bash or of the script
        // gives false.
        return std::system (command.toRawUTF8()) == 0;
    }
};

struct FactoryContentFixture : ::testing::Test
{
    // Declared before the processor and editor, so the factory content and its roots exist before
    // either is constructed and before factory is read below.
    InstalledContent content;
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    GlissaroAudioProcessor processor;
    MEngine& engine = processor.getEngine();
    std::unique_ptr<GlissaroAudioProcessorEditor> editor { new GlissaroAudioProcessorEditor (processor) };
    std::unique_ptr<TestWindow> window { new TestWindow (*editor) };
    juce::File factory = ContentFolders::getFactoryPresetsFolder();

    // From here on any dialog a test triggers goes to the scripted service and is recorded in
    // dialogs->shown.
    FactoryContentFixture() { DialogService::set (dialogs); }

    ~FactoryContentFixture() override
    {
        // Teardown order: open menus are dismissed, the window goes before the editor it shows,
        // pending callbacks are delivered, and only then is the dialog service cleared, so late
        // callbacks still find it set.
        juce::PopupMenu::dismissAllActiveMenus();
        window.reset();
        editor.reset();
        pumpPending();
        DialogService::set (nullptr);
    }

    MainComponent& main() { return *editor->getMainComponent(); }
    HeaderComponent& header() { return *main().headerComponent; }

    /** The preset names of the header's menu, in order. */
    juce::StringArray menuPresets()
    {
        juce::StringArray names;
        auto& box = *header().presetBox;
        // Items below firstPresetId are the menu's action rows; only rows from that id upwards are
        // counted as presets.
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemForIndex (i)->itemId >= HeaderComponent::firstPresetId)
                names.add (box.getItemText (i));
        return names;
    }

    // Keeps the input order, so comparing with menuPresets also checks the menu's order.
    static juce::StringArray namesOf (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;
        for (const auto& file : files)
            names.add (file.getFileNameWithoutExtension());
        return names;
    }
};

TEST_F (FactoryContentFixture, NewLoadsNewSoundAndPreviousAndNextWalkTheRootFolder)
{
    ASSERT_TRUE (content.installed);
    const auto root = ContentFolders::listFiles (factory, ".tlv");
    ASSERT_TRUE (root.contains (factory.getChildFile ("New Sound.tlv")));
    EXPECT_EQ (menuPresets(), namesOf (root)) << "the first list is the factory root";

    // A cutoff away from the initial sound, so New's reset to 22050 Hz is visible.
    engine.setValue (ParameterId::vcfCutoff, 500.0f, 0);
    header().presetMenuAction (HeaderComponent::newId);
    EXPECT_EQ (engine.getCurrentPresetPath(), factory.getChildFile ("New Sound.tlv").getFullPathName());
    EXPECT_EQ (header().presetBox->getText(), "New Sound");
    EXPECT_FLOAT_EQ (engine.getValue (ParameterId::vcfCutoff, 0), 22050.0f) << "the initial sound is back";

    // Around the folder with next, and one step back with previous.
    const int start = root.indexOf (factory.getChildFile ("New Sound.tlv"));
    // root.size() steps go once round the folder and wrap; for example with 4 files and start 3,
    // step 1 expects index 0 and step 4 expects index 3 again.
    for (int step = 1; step <= root.size(); ++step)
    {
        header().nextButton->triggerClick();
        EXPECT_EQ (engine.getCurrentPresetPath(), root[(start + step) % root.size()].getFullPathName()) << "step " << step;
    }
    header().previousButton->triggerClick();
    // After the full round the current preset is root[start] again, so previous expects (start +
    // size - 1) % size; with start 0 and 4 files that is index 3.
    EXPECT_EQ (engine.getCurrentPresetPath(), root[(start + root.size() - 1) % root.size()].getFullPathName());
    // The streamed message is only built when the expectation fails, so front() is read only when
    // shown is not empty.
    EXPECT_TRUE (dialogs->shown.empty()) << dialogs->shown.front().message;
}

TEST_F (FactoryContentFixture, TheBrowserShowsTheCategoryFoldersAndTheHeaderListsTheChosenOnesPresets)
{
    ASSERT_TRUE (content.installed);
    auto categories = factory.findChildFiles (juce::File::findDirectories, false);
    // Sorted so the categories are checked in a fixed order.
    categories.sort();

    header().presetsButton->triggerClick();
    pumpPending();
    auto& browser = *main().editorComponent->presetBrowser;
    for (const auto& folder : categories)
        EXPECT_TRUE (pumpUntil ([&] { return browser.factoryTree->findItem (folder) != nullptr; })) << folder.getFileName();

    // Each category in turn, chosen in the tree: the header lists its presets.
    for (const auto& folder : categories)
    {
        SCOPED_TRACE (folder.getFileName());
        // Selecting with the other items deselected first leaves exactly one category chosen, and
        // the header's menu is then expected to list that folder's presets.
        browser.factoryTree->findItem (folder)->setSelected (true, true);
        const auto presets = ContentFolders::listFiles (folder, ".tlv");
        EXPECT_FALSE (presets.isEmpty());
        EXPECT_EQ (menuPresets(), namesOf (presets));
    }
}

TEST_F (FactoryContentFixture, PanelsShowAPresetLoadedBeforeTheHostPreparesThePlugIn)
{
    ASSERT_TRUE (content.installed);
    FilterComponent* filter = nullptr;
    for (auto& panel : main().editorComponent->panels)
        if (auto* found = dynamic_cast<FilterComponent*> (panel.get()))
            filter = found;
    ASSERT_NE (filter, nullptr);
    auto& cutoff = *filter->cutoffKnob;

    const auto basses = factory.getChildFile ("Basses");
    // The same index serves both the browser row and the menu id firstPresetId + acid, which works
    // because the preset folder is set to Basses before each load.
    const int acid = ContentFolders::listFiles (basses, ".tlv").indexOf (basses.getChildFile ("Acid Squelch.tlv"));
    ASSERT_GE (acid, 0);
    ASSERT_TRUE (engine.loadPresetFile (basses.getChildFile ("Acid Squelch.tlv")));
    const bool acidClouds = engine.talvoraActive.load();
    header().presetsButton->triggerClick();
    pumpPending();
    auto& browser = *main().editorComponent->presetBrowser;

    // The processor was never prepared: no audio runs, and neither does the
    // engine's timer.
    struct Path { const char* name; std::function<void()> load; };
    const Path paths[] = {
        { "browser row", [&] { browser.presetTableModel->loadRow (acid); } },
        { "header menu", [&] { header().presetMenuAction (HeaderComponent::firstPresetId + acid); } },
    };
    for (auto& path : paths)
    {
        SCOPED_TRACE (path.name);
        // Each path starts from New Sound, whose cutoff reads 22050 Hz, so a change to 180 Hz can
        // only come from the load.
        header().presetMenuAction (HeaderComponent::newId);
        // The clouds already as Acid Squelch has them: switching them would
        // tell the editor of the change by itself.
        engine.setValue (ParameterId::talvActive, acidClouds ? 1.0f : 0.0f, 0);
        pumpPending();
        EXPECT_EQ (cutoff.getTextFromValue (cutoff.getValue()), "22050 Hz");

        engine.setPresetFolder (basses);
        path.load();
        pumpPending();
        EXPECT_EQ (header().presetBox->getText(), "Acid Squelch");
        EXPECT_EQ (engine.getValue (ParameterId::vcfCutoff, 0), 180.0f);
        EXPECT_EQ (cutoff.getTextFromValue (cutoff.getValue()), "180 Hz") << "CUT follows the sound";
    }
}

TEST_F (FactoryContentFixture, TheModelBoxOffersEveryFactoryModel)
{
    ASSERT_TRUE (content.installed);
    GlissaroTalvoraComponent* cloud = nullptr;
    for (auto& panel : main().editorComponent->panels)
        if (auto* found = dynamic_cast<GlissaroTalvoraComponent*> (panel.get()))
            cloud = found;
    ASSERT_NE (cloud, nullptr);
    // Filled from the current models folder before its items are read.
    cloud->update();

    juce::StringArray offered;
    for (int i = 0; i < cloud->modelBox->getNumItems(); ++i)
        offered.add (cloud->modelBox->getItemText (i));
    for (const auto& file : ContentFolders::getFactoryModelsFolder().findChildFiles (juce::File::findFiles, false, "*.txt"))
        EXPECT_TRUE (offered.contains (file.getFileNameWithoutExtension())) << file.getFileName();
    // Beside the factory models the box holds exactly two more items; only top-level *.txt files
    // are counted.
    EXPECT_EQ (offered.size(), 2 + ContentFolders::getFactoryModelsFolder().getNumberOfChildFiles (juce::File::findFiles, "*.txt"));
}
}
}
