// Every dialog the editor and the standalone program open, on screen through
// the framework: closing the editor, or quitting the program, while one is
// open takes it down first. Before, an open file chooser stayed behind and
// the framework's shut-down freed its dialog box, which is no heap object of
// its own.

#include "app/MainAppWindow.h"
#include "app/TalvoraApplication.h"
#include "engine/persistence/ContentFolders.h"
#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "engine/parameters/ParameterId.h"
#include "platform/DialogService.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"
#include "ui/editor/EditorComponent.h"
#include "ui/editor/GlissaroAudioProcessorEditor.h"
#include "ui/editor/HeaderComponent.h"
#include "ui/editor/MainComponent.h"
#include "ui/editor/browser/PresetsComponent.h"
#include "ui/widgets/RotaryKnob.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
// Depth-first search of the component tree that tests each child before descending into it, so the
// first RotaryKnob bound to the parameter in pre-order wins; null when no knob below the root
// matches.
RotaryKnob* findKnob (juce::Component& root, int parameterId)
{
    for (auto* child : root.getChildren())
    {
        if (auto* knob = dynamic_cast<RotaryKnob*> (child); knob != nullptr && knob->parameterId == parameterId)
            return knob;
        if (auto* knob = findKnob (*child, parameterId))
            return knob;
    }
    return nullptr;
}

// Each dialog shown on screen adds one top-level component to the desktop, so comparing this count
// before and after tells whether a dialog window is left behind.
int numDesktopWindows()
{
    return juce::Desktop::getInstance().getNumComponents();
}

struct OnScreenDialogsFixture : ::testing::Test
{
    test::TempFolder temp;

    // After DialogService::set (nullptr) these tests expect real on-screen dialogs from
    // DialogService::get(), which they count as modal components and desktop windows.
    OnScreenDialogsFixture()
    {
        DialogService::set (nullptr);
        // Both remembered folders point at the temporary folder, so any chooser starts there and
        // any file an answer wrote would land there, where the final file count would find it.
        ContentFolders::lastOpenFolder = temp.folder;
        ContentFolders::lastSaveFolder = temp.folder;
    }

    // Messages still posted for closed dialogs are pumped while the fixture exists, and
    // fullAutomation is reset because the alert row switches it off.
    ~OnScreenDialogsFixture() override
    {
        pumpPending();
        GlobalSettings::fullAutomation = false;
    }
};
}

TEST_F (OnScreenDialogsFixture, ClosingTheEditorFirstClosesEveryDialogItOpened)
{
    GlissaroAudioProcessor processor;
    auto& engine = processor.getEngine();
    const auto current = temp.folder.getChildFile ("Lead.tlv");

    // Each row names a dialog kind and how to open it from the main component; a fresh editor is
    // made per row, so each dialog is closed by the editor that opened it.
    struct Row { const char* kind; std::function<void (MainComponent&)> open; };
    const Row rows[] = {
        { "open", [] (MainComponent& main) { main.headerComponent->presetMenuAction (HeaderComponent::openId); } },
        { "save", [] (MainComponent& main) { main.headerComponent->presetMenuAction (HeaderComponent::saveAsId); } },
        { "folder", [] (MainComponent& main)
          {
              // The presets button is clicked and messages pumped first, so the browser and its
              // user tree exist before its folder chooser is asked for.
              main.headerComponent->presetsButton->triggerClick();
              pumpPending();
              auto& browser = *main.editorComponent->presetBrowser;
              browser.chooseUserPresetsFolder (browser.userTree.get());
          } },
        { "question", [&] (MainComponent& main)
          {
              // Saving Lead.tlv first gives Save an existing current file, and this row expects a
              // question box for it; the file is deleted at the end of each row so later rows
              // start clean.
              ASSERT_TRUE (engine.savePreset (current));
              main.headerComponent->presetMenuAction (HeaderComponent::saveId);
          } },
        { "alert", [] (MainComponent& main)
          {
              // The setting is switched off here, so the MIDI learn choice on this slot answers
              // with an alert box.
              GlobalSettings::fullAutomation = false;
              auto* knob = findKnob (main, ParameterId::talvRender);
              ASSERT_NE (knob, nullptr);
              knob->midiLearnMenuClosed (1);   // "Start MIDI Learn..." on a slot that needs extended automation
          } },
        { "settings", [] (MainComponent& main) { main.headerComponent->showSettings(); } },
        { "about", [] (MainComponent& main) { main.headerComponent->showAbout(); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.kind);
        // Counted before the editor exists; the editor is not itself put on the desktop here, so
        // the only extra window expected is the dialog.
        const int windowsBefore = numDesktopWindows();
        auto editor = std::make_unique<GlissaroAudioProcessorEditor> (processor);
        row.open (*editor->getMainComponent());
        pumpPending();
        ASSERT_EQ (juce::Component::getNumCurrentlyModalComponents(), 1) << "the dialog is up";
        ASSERT_EQ (numDesktopWindows(), windowsBefore + 1);

        // Destroying the editor must take the dialog down at once: both checks below run before
        // any message is pumped.
        editor.reset();
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
        EXPECT_EQ (numDesktopWindows(), windowsBefore) << "nothing left on screen";
        // What the framework still posts for the closed dialog finds nothing to call.
        pumpPending();
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
        current.deleteFile();
    }
    // The folder is empty only if every row deleted Lead.tlv and no dialog's answer saved a file
    // there.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFiles), 0) << "no answer was acted on";
}

TEST_F (OnScreenDialogsFixture, QuittingTheProgramFirstClosesItsFileDialogsAndQuestions)
{
    using App = TalvoraApplication;
    struct Row { const char* kind; juce::CommandID command; bool current; };
    const Row rows[] = {
        { "open", App::openSoundCommand, false },
        { "save", App::saveSoundAsCommand, false },
        { "question", App::saveSoundCommand, true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.kind);
        const int windowsBefore = numDesktopWindows();
        App app;
        app.initialise ({});
        ContentFolders::lastOpenFolder = temp.folder;
        ContentFolders::lastSaveFolder = temp.folder;
        if (row.current)
        {
            ASSERT_TRUE (app.getEngine()->savePreset (temp.folder.getChildFile ("Lead.tlv")));
        }
        ASSERT_TRUE (app.commandManager->invokeDirectly (row.command, false));
        pumpPending();
        ASSERT_EQ (juce::Component::getNumCurrentlyModalComponents(), 1) << "the dialog is up";

        // As the framework quits: shut-down, then the application object goes.
        app.shutdown();
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
        EXPECT_EQ (numDesktopWindows(), windowsBefore) << "nothing left on screen";
        pumpPending();
        temp.folder.getChildFile ("Lead.tlv").deleteFile();
    }
}
}
