// The standalone program in-process: its command table and key mappings, the
// "File" menu, the file commands through scripted dialogs, the window around
// the editor, the keys that reach the window, the about and settings
// commands, and a start and shut-down of the whole application object.

#include "app/MainAppWindow.h"
#include "app/TalvoraApplication.h"
#include "engine/persistence/ContentFolders.h"
#include "engine/GlissaroAudioProcessor.h"
#include "engine/persistence/StateStream.h"
#include "platform/DialogService.h"
#include "platform/RunMode.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"
#include "support/TempFolder.h"
#include "support/TestWindow.h"
#include "ui/editor/AboutComponent.h"
#include "ui/editor/GlissaroAudioProcessorEditor.h"
#include "ui/editor/HeaderComponent.h"
#include "ui/editor/KeyboardComponent.h"
#include "ui/editor/settings/MTabbedComponent.h"
#include "ui/editor/MainComponent.h"
#include "ui/editor/settings/SettingsComponent.h"
#include "ui/widgets/KeyboardControl.h"
#include "ui/widgets/MComboBox.h"
#include "ui/widgets/RotaryKnob.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
using App = TalvoraApplication;

// Scans the desktop's top-level components for a dialog window whose name matches exactly and
// returns the first one found. Tests use it to reach the header's about and settings windows and
// to wait until they have gone.
juce::DialogWindow* dialogNamed (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    // Only components already added to the desktop are seen, so a window opened by a command is
    // found only after its messages have been pumped.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
            if (window->getName() == title)
                return window;
    // nullptr means no such window is open, which tests use as the sign that a modal window has
    // closed.
    return nullptr;
}

/** The application, counting the quit requests that would end the test's message loop. */
struct QuitCountingApp : App
{
    // Replaces the base behaviour with a count, so a quit request never ends the test process's
    // message loop.
    void systemRequestedQuit() override { ++quitRequests; }
    // Tests compare exact totals: close button, then Ctrl+Q, then the quit command give 1, 2 and
    // 3.
    int quitRequests = 0;
};

/** The application started as the framework starts it, with scripted dialogs
    and the preset folders in a temporary folder. */
struct StandaloneFixture : ::testing::Test
{
    // Declared first, so it is destroyed last, after the application has shut down and been freed.
    test::TempFolder temp;
    // Shared with DialogService so the fixture can script the answers and read back each dialog
    // that was shown.
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    // Held by pointer so the destructor can shut the application down and free it at a chosen
    // point, before pumping messages.
    std::unique_ptr<QuitCountingApp> app = std::make_unique<QuitCountingApp>();

    StandaloneFixture()
    {
        // Installed before initialise, so any dialog raised during start-up already goes to the
        // scripted service.
        DialogService::set (dialogs);
        app->initialise ({});
        // The engine's settings load has just pointed both at the content folders.
        ContentFolders::lastSaveFolder = temp.folder;
        // Both folders are pointed at the temporary folder, so every chooser starts there and
        // tests can compare against temp.folder.
        ContentFolders::lastOpenFolder = temp.folder;
    }

    ~StandaloneFixture() override
    {
        // Open popup menus are closed before the application that owns the menu model and command
        // manager is shut down.
        juce::PopupMenu::dismissAllActiveMenus();
        app->shutdown();
        app.reset();
        // Delivers the messages posted during shutdown and destruction while the scripted service
        // is still installed.
        pumpPending();
        // Cleared last, so the next test starts with no service left over from this one.
        DialogService::set (nullptr);
    }

    MEngine& engine() { return *app->getEngine(); }
    MainAppWindow& window() { return *app->mainWindow; }
    HeaderComponent& header() { return *app->getHeader(); }

    // With asynchronous set to false the command runs before this returns, so effects can be
    // checked straight away; the result says whether a target performed it.
    bool invoke (juce::CommandID id) { return app->commandManager->invokeDirectly (id, false); }

    // For example, preset ("Bass") gives Bass.tlv directly inside the temporary folder.
    juce::File preset (const juce::String& name) const { return temp.folder.getChildFile (name + ".tlv"); }

    // One entry per dialog, in the order shown, such as "open Choose a file to open..."; tests
    // join them with "|" to compare whole sequences.
    juce::StringArray shownKinds() const
    {
        juce::StringArray kinds;
        for (auto& shown : dialogs->shown)
            kinds.add (shown.kind + " " + shown.title);
        return kinds;
    }

    juce::String presetBoxText() { return header().presetBox->getText(); }
};

// A missing file gives an empty block, so a before-and-after comparison still works for a file
// that was never written.
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// Checks only the leading 32-bit value against StateStream::magic; a missing file fails openedOk
// and counts as no sound.
bool holdsASound (const juce::File& file)
{
    juce::FileInputStream in (file);
    return in.openedOk() && (juce::uint32) in.readInt() == StateStream::magic;
}
}

TEST_F (StandaloneFixture, CommandTableHoldsEveryCommandWithItsNameKeysAndCategory)
{
    const auto ctrl = juce::ModifierKeys::commandModifier;
    struct Row { juce::CommandID id; const char* name; const char* description; const char* category;
                 juce::Array<juce::KeyPress> keys; bool performed; };
    // Rows are in registration order, because the loop compares registered[i] with rows[i].
    const Row rows[] = {
        { juce::StandardApplicationCommandIDs::quit, "Quit", "Quits the application", "Application",
          { juce::KeyPress ('q', ctrl, 0) }, true },
        { App::openSoundCommand, "Open...", "Opens a sound", "General", { juce::KeyPress ('o', ctrl, 0) }, true },
        { App::saveSoundCommand, "Save", "Saves a sound", "General", { juce::KeyPress ('s', ctrl, 0) }, true },
        { App::saveSoundAsCommand, "Save As...", "Saves a sound as", "General",
          { juce::KeyPress ('s', juce::ModifierKeys (ctrl | juce::ModifierKeys::shiftModifier), 0) }, true },
        { App::showSettingsCommand, "Show settings...", "Shows the settings window.", "General", {}, false },
        { App::showKeyboardCommand, "Show keyboard", "Shows the keyboard.", "View", {}, false },
        { App::showMainEditCommand, "Show main edit", "Shows the main edit.", "View", {}, false },
        { App::aboutCommand, "About Talvora", "Shows the about window.", "General", {}, true },
        { App::preferencesCommand, "Preferences", "Shows the preferences window.", "General",
          { juce::KeyPress (',', ctrl, 0) }, true },
    };

    juce::Array<juce::CommandID> registered;
    app->getAllCommands (registered);
    // Checked with ASSERT so the indexed loop below can never read past the end of rows.
    ASSERT_EQ (registered.size(), (int) std::size (rows));

    auto& manager = *app->commandManager;
    for (int i = 0; i < registered.size(); ++i)
    {
        const auto& row = rows[i];
        EXPECT_EQ (registered[i], row.id) << row.name;
        const auto* info = manager.getCommandForID (row.id);
        ASSERT_NE (info, nullptr) << row.name;
        EXPECT_EQ (info->shortName, row.name);
        EXPECT_EQ (info->description, row.description) << row.name;
        EXPECT_EQ (info->categoryName, row.category) << row.name;
        EXPECT_EQ (info->defaultKeypresses, row.keys) << row.name;
        // The live mappings must equal the defaults, so no extra or missing key is assigned at
        // start-up.
        EXPECT_EQ (manager.getKeyMappings()->getKeyPressesAssignedToCommand (row.id), row.keys) << row.name;
        // The quit command's flags are left unchecked; every other command must have no flags set.
        if (row.id != juce::StandardApplicationCommandIDs::quit)
        {
            EXPECT_EQ (info->flags, 0) << row.name << ": enabled, unticked";
        }
    }

    // The commands that only exist in the table do nothing; unknown ids neither.
    for (auto id : { (int) App::showSettingsCommand, (int) App::showKeyboardCommand, (int) App::showMainEditCommand, 0x123 })
        EXPECT_FALSE (app->perform (juce::ApplicationCommandTarget::InvocationInfo (id))) << id;
    // None of the unhandled ids, including the unknown 0x123, opened a dialog.
    EXPECT_TRUE (dialogs->shown.empty());
}

TEST_F (StandaloneFixture, FileMenuHoldsOpenSaveSaveAsAndQuitWithTheirKeys)
{
    auto& model = *app->menuModel;
    EXPECT_EQ (model.getMenuBarNames(), juce::StringArray ("File"));
    // The bar is 24 pixels high, the same offset the window test expects above the editor.
    EXPECT_EQ (window().getMenuBarComponent()->getHeight(), 24);

    juce::StringArray rows;
    const auto menu = model.getMenuForIndex (0, "File");
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        // The menu draws the first key the command manager maps to the item.
        const auto keys = app->commandManager->getKeyMappings()->getKeyPressesAssignedToCommand (item.itemID);
        rows.add (item.isSeparator ? juce::String ("-")
                                   : item.text + " [" + keys[0].getTextDescription() + "]"
                                         + (item.isEnabled ? "" : " disabled") + (item.isTicked ? " ticked" : ""));
        // Each command item is bound to the application's command manager, so choosing it invokes
        // the command through the same table.
        EXPECT_TRUE (item.isSeparator || item.commandManager == app->commandManager.get()) << item.text;
    }
    // Expected layout: Open, separator, Save and Save As, separator, Quit; no item is disabled or
    // ticked.
    EXPECT_EQ (rows.joinIntoString ("|"), "Open... [ctrl + O]|-|Save [ctrl + S]|Save As... [ctrl + shift + S]|-|Quit [ctrl + Q]");

    // Only the exact name has a menu.
    for (auto name : { "file", "View", "" })
        EXPECT_EQ (model.getMenuForIndex (0, name).getNumItems(), 0) << name;
}

TEST_F (StandaloneFixture, WindowShowsTheEditorUnderTheMenuBarAndFollowsItsSize)
{
    auto& w = window();
    EXPECT_EQ (w.getName(), "Talvora");
    EXPECT_EQ (w.getBackgroundColour(), juce::Colour (0xffd3d3d3));
    EXPECT_TRUE (w.isUsingNativeTitleBar());
    EXPECT_FALSE (w.isResizable());
    EXPECT_TRUE (w.isVisible());
    const int styles = w.getDesktopWindowStyleFlags();
    EXPECT_NE (styles & juce::ComponentPeer::windowHasMinimiseButton, 0);
    EXPECT_NE (styles & juce::ComponentPeer::windowHasCloseButton, 0);
    EXPECT_EQ (styles & juce::ComponentPeer::windowHasMaximiseButton, 0);
    EXPECT_EQ (styles & juce::ComponentPeer::windowIsResizable, 0);
    EXPECT_EQ (w.getConstrainer()->getMinimumHeight(), 40);
    // Only the minimum height is changed from a default constrainer; the minimum width is left at
    // the default.
    EXPECT_EQ (w.getConstrainer()->getMinimumWidth(), juce::ComponentBoundsConstrainer().getMinimumWidth());

    auto* bar = dynamic_cast<juce::MenuBarComponent*> (w.getMenuBarComponent());
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (bar->getModel(), app->menuModel.get());

    auto* editor = dynamic_cast<GlissaroAudioProcessorEditor*> (w.getContentComponent());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getMainComponent(), w.getMainComponent());
    EXPECT_EQ (&editor->processor, w.processor.get());
    // The editor sits below the 24-pixel menu bar, so the window is 980 wide and 711 + 24 = 735
    // high.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 24, 980, 711));
    EXPECT_EQ (w.getWidth(), 980);
    EXPECT_EQ (w.getHeight(), 711 + 24);
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // A tolerance of 1 pixel allows for rounding when an odd size is centred on the display.
    EXPECT_LE (std::abs (w.getScreenBounds().getCentreX() - screen.getCentreX()), 1);
    EXPECT_LE (std::abs (w.getScreenBounds().getCentreY() - screen.getCentreY()), 1);

    const auto image = paintComponent (w);
    saveSnapshot (image, "standalone-window");
    // The menu bar's "File" is drawn in its first 40 pixels, nothing right of them.
    int inFile = 0, rightOfFile = 0;
    // Each row of the bar is compared with its own background, sampled at x = 200, which lies
    // right of the "File" text.
    for (int y = 0; y < 24; ++y)
    {
        const auto background = image.getPixelAt (200, y);
        inFile += countPixels (image, { 0, y, 40, 1 }, differsFrom (background, 60));
        // The looser threshold of 60 inside "File" ignores anti-aliasing noise; the tight
        // threshold of 8 on the right catches even faint drawing.
        rightOfFile += countPixels (image, { 60, y, 920, 1 }, differsFrom (background, 8));
    }
    EXPECT_GT (inFile, 10);
    EXPECT_EQ (rightOfFile, 0);

    // Panels hidden or shown: the window follows the editor.
    engine().keyboardVisible = false;
    // Without the keyboard the editor shrinks from 711 to 619, so the keyboard panel accounts for
    // 92 pixels.
    w.getMainComponent()->updateLayout();
    EXPECT_EQ (w.getHeight(), 619 + 24);
    engine().editorVisible = false;
    w.getMainComponent()->updateLayout();
    // With neither panel only the 90-pixel header remains, plus the 24-pixel bar.
    EXPECT_EQ (w.getHeight(), 90 + 24);
    engine().keyboardVisible = engine().editorVisible = true;
    w.getMainComponent()->updateLayout();
    EXPECT_EQ (w.getHeight(), 711 + 24);
}

TEST_F (StandaloneFixture, KeysReachTheCommandsFirstThenMoveTheFocusToTheOnScreenKeyboard)
{
    auto& w = window();
    auto* keyboard = w.getMainComponent()->keyboardComponent->getKeyboardControl();
    ASSERT_NE (keyboard, nullptr);

    // A command key is a command, wherever the focus is.
    EXPECT_TRUE (pressKeyIn (w, juce::KeyPress ('o', juce::ModifierKeys::commandModifier, 0)));
    // The dialog is opened only after queued messages run, so the test pumps until the first one
    // is recorded.
    ASSERT_TRUE (pumpUntil ([&] { return ! dialogs->shown.empty(); }));
    EXPECT_EQ (shownKinds().joinIntoString ("|"), "open Choose a file to open...");

    // Any other key, with a knob focused: the keyboard takes the focus, the key is spent.
    auto* knob = w.getMainComponent()->headerComponent->volumeKnob.get();
    // The knob is made focusable so it can hold the focus that the on-screen keyboard is expected
    // to take over.
    knob->setWantsKeyboardFocus (true);
    knob->grabKeyboardFocus();
    ASSERT_TRUE (knob->hasKeyboardFocus (false));
    EXPECT_TRUE (pressKeyIn (w, juce::KeyPress ('a')));
    EXPECT_TRUE (keyboard->hasKeyboardFocus (true));
    // The mask 0xffff covers all 16 MIDI channels, so no channel may hold note 48 on.
    EXPECT_FALSE (engine().keyboardState.isNoteOnForChannels (0xffff, 48)) << "the key itself plays nothing";

    // With the keyboard focused it stays there.
    EXPECT_TRUE (pressKeyIn (w, juce::KeyPress ('x')));
    EXPECT_TRUE (keyboard->hasKeyboardFocus (true));
    // Still only the Open dialog: neither 'a' nor 'x' triggered a command.
    EXPECT_EQ (dialogs->shown.size(), 1u);
}

TEST_F (StandaloneFixture, CloseButtonCtrlQAndTheQuitCommandAskToQuit)
{
    // The close button counts synchronously, so the first total is checked without pumping.
    window().closeButtonPressed();
    EXPECT_EQ (app->quitRequests, 1);

    EXPECT_TRUE (pressKeyIn (window(), juce::KeyPress ('q', juce::ModifierKeys::commandModifier, 0)));
    // A key press reaches the quit command only after messages are processed, hence the wait for
    // the second request.
    ASSERT_TRUE (pumpUntil ([&] { return app->quitRequests == 2; }));

    EXPECT_TRUE (invoke (juce::StandardApplicationCommandIDs::quit));
    EXPECT_EQ (app->quitRequests, 3);
    // None of the three routes to quit asks a question.
    EXPECT_TRUE (dialogs->shown.empty());
}

TEST_F (StandaloneFixture, AboutAndPreferencesOpenTheHeadersWindows)
{
    EXPECT_TRUE (invoke (App::aboutCommand));
    // The window is added to the desktop by queued messages, so they are pumped before searching
    // for it.
    pumpPending();
    auto* about = dialogNamed ("About Talvora");
    ASSERT_NE (about, nullptr);
    EXPECT_EQ (about->getContentComponent(), static_cast<juce::Component*> (header().aboutComponent.get()));
    // The header's windows are modal: the main window takes keys again once it is gone.
    about->exitModalState (0);
    ASSERT_TRUE (pumpUntil ([] { return dialogNamed ("About Talvora") == nullptr; }));

    // Ctrl+, through the window's key mappings.
    EXPECT_TRUE (pressKeyIn (window(), juce::KeyPress (',', juce::ModifierKeys::commandModifier, 0)));
    ASSERT_TRUE (pumpUntil ([] { return dialogNamed ("Settings") != nullptr; }));
    auto* settings = dialogNamed ("Settings");
    EXPECT_EQ (settings->getContentComponent(), static_cast<juce::Component*> (header().settingsComponent.get()));
    // Only two tabs are expected, per the message on the next line.
    EXPECT_EQ (header().settingsComponent->tabbedComponent->getTabNames(),
               juce::StringArray ("General", "Audio and MIDI")) << "the engine has its own devices";
}

TEST_F (StandaloneFixture, SaveWithoutACurrentFileSavesAsUnderTheSoundsNameInTheSaveFolder)
{
    const auto target = temp.folder.getChildFile ("mine").getChildFile ("Lead.tlv");
    // The subfolder must exist so the scripted chooser can return a file inside it.
    target.getParentDirectory().createDirectory();

    struct Case { const char* existing; const char* proposed; juce::File chosen; };
    const Case cases[] = {
        { nullptr, "New Sound.tlv", {} },              // cancelled: nothing written
        { "New Sound", "New Sound 1.tlv", {} },
        { nullptr, "New Sound.tlv", target },
    };
    for (auto& c : cases)
    {
        dialogs->shown.clear();
        if (c.existing != nullptr)
        {
            // Any content occupies the name, which moves the proposed name from "New Sound.tlv" to
            // "New Sound 1.tlv".
            ASSERT_TRUE (preset (c.existing).replaceWithText ("taken"));
        }
        // An empty file stands for a cancelled chooser, as in the first and second cases.
        dialogs->files = { c.chosen };
        EXPECT_TRUE (invoke (App::saveSoundCommand));

        ASSERT_EQ (dialogs->shown.size(), 1u);
        const auto& shown = dialogs->shown[0];
        EXPECT_EQ (shown.kind + " " + shown.title, "save Choose a file to save...");
        EXPECT_EQ (shown.start, temp.folder.getChildFile (c.proposed));
        EXPECT_EQ (shown.patterns, "*.tlv");
        EXPECT_TRUE (shown.warnAboutOverwriting);
        // Removed after every case, so the next proposal is again "New Sound.tlv".
        preset ("New Sound").deleteFile();
    }

    EXPECT_TRUE (holdsASound (target));
    EXPECT_EQ (engine().getCurrentPresetPath(), target.getFullPathName());
    EXPECT_EQ (ContentFolders::lastSaveFolder, target.getParentDirectory());
    EXPECT_EQ (presetBoxText(), "Lead") << "the header shows the new name";
    // No .tlv is left in the top folder: the cancelled cases wrote nothing, and the placeholder
    // was deleted each time.
    EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFiles, false, "*.tlv").size(), 0);
}

TEST_F (StandaloneFixture, SaveOverTheCurrentFileAsksEveryTime)
{
    const auto file = preset ("Bass");
    // The saved file then becomes the target of Save, as the question below names it.
    ASSERT_TRUE (engine().savePreset (file));
    const auto before = contentOf (file);
    engine().setValue (4, 0.25f, 0);   // the main volume: the sound differs from the file

    for (bool overwrite : { false, true })
    {
        dialogs->shown.clear();
        // One scripted answer per run: false stands for Cancel, true for Overwrite.
        dialogs->answers = { overwrite };
        EXPECT_TRUE (invoke (App::saveSoundCommand));

        ASSERT_EQ (dialogs->shown.size(), 1u);
        const auto& shown = dialogs->shown[0];
        EXPECT_EQ (shown.kind + " " + shown.title, "question File already exists");
        EXPECT_EQ (shown.message, "There's already a file called: " + file.getFullPathName()
                                      + "\n\nAre you sure you want to overwrite it?");
        EXPECT_EQ (shown.buttons, juce::StringArray ("Overwrite", "Cancel"));
        EXPECT_EQ (shown.icon, DialogService::Icon::none);
        // The file is unchanged exactly when overwriting was declined.
        EXPECT_EQ (contentOf (file) == before, ! overwrite) << overwrite;
    }
    EXPECT_TRUE (holdsASound (file));
}

TEST_F (StandaloneFixture, SaveAsAddsTheExtensionAndReportsAFailedWrite)
{
    // A plain file, so any path beneath it cannot be written; the third case uses this to force a
    // failed save.
    const auto blocker = temp.touch ("blocker");
    struct Case { juce::File chosen; std::deque<bool> answers; const char* shown; const char* written; };
    const Case cases[] = {
        { temp.folder.getChildFile ("Pad"), {}, "save Choose a file to save...", "Pad.tlv" },
        // Pad.tlv exists now and the chooser never saw that name.
        { temp.folder.getChildFile ("Pad"), { false }, "save Choose a file to save...|question File already exists", nullptr },
        { blocker.getChildFile ("Lead.tlv"), {}, "save Choose a file to save...|alert Error", nullptr },
    };
    for (auto& c : cases)
    {
        dialogs->shown.clear();
        dialogs->files = { c.chosen };
        dialogs->answers = c.answers;
        // Snapshot taken before each run; it is empty until the first case has written Pad.tlv.
        const auto pad = contentOf (preset ("Pad"));
        EXPECT_TRUE (invoke (App::saveSoundAsCommand));
        EXPECT_EQ (shownKinds().joinIntoString ("|"), c.shown);
        if (c.written != nullptr)
            EXPECT_TRUE (holdsASound (temp.folder.getChildFile (c.written)));
        else
            EXPECT_EQ (contentOf (preset ("Pad")), pad);
    }
    // The last dialog of the failing case carries the error text.
    EXPECT_EQ (dialogs->shown.back().message, "Failed to save file.");
    // Only the first case succeeded, in temp.folder; the failed write under the blocker did not
    // move the save folder.
    EXPECT_EQ (ContentFolders::lastSaveFolder, temp.folder);
}

TEST_F (StandaloneFixture, OpenLoadsSoundFilesReportsRefusedOnesAndAlwaysRefreshesTheHeader)
{
    const auto pad = preset ("Pad");
    ASSERT_TRUE (engine().savePreset (pad));
    const auto sub = temp.folder.getChildFile ("sub");
    sub.createDirectory();
    const auto upper = sub.getChildFile ("Keys.TLV");
    ASSERT_TRUE (pad.copyFileTo (upper));
    const auto text = temp.write ("notes.txt", "hello");
    const auto broken = temp.write ("Broken.tlv", "not a sound");
    juce::MemoryBlock data;
    ASSERT_TRUE (pad.loadFileAsData (data));
    const auto cut = preset ("Cut");
    // A copy of a valid sound one byte short, to check that a file ending early is refused.
    ASSERT_TRUE (cut.replaceWithData (data.getData(), data.getSize() - 1));

    struct Case { juce::File chosen; const char* current; const char* shown; juce::File openFolder; };
    const Case cases[] = {
        { {}, "", "open Choose a file to open...", temp.folder },                      // cancelled
        { text, "", "open Choose a file to open...", temp.folder },                    // not a sound: ignored
        { broken, "", "open Choose a file to open...|alert Error", temp.folder },      // refused: said
        { cut, "", "open Choose a file to open...|alert Error", temp.folder },         // ends early: refused
        { upper, "Keys.TLV", "open Choose a file to open...", sub },                   // any case of the extension
    };
    for (auto& c : cases)
    {
        dialogs->shown.clear();
        dialogs->files = { c.chosen };
        engine().setCurrentPreset (juce::File());
        ContentFolders::lastOpenFolder = temp.folder;
        // Each case starts with no current sound, the temporary open folder and a header text no
        // sound would set, so a refresh shows as a change.
        header().presetBox->setText ("stale", juce::dontSendNotification);
        EXPECT_TRUE (invoke (App::openSoundCommand));

        EXPECT_EQ (shownKinds().joinIntoString ("|"), c.shown) << c.chosen.getFileName();
        EXPECT_EQ (dialogs->shown[0].start, temp.folder);
        EXPECT_EQ (dialogs->shown[0].patterns, "*.tlv");
        EXPECT_EQ (engine().presets.getCurrentPresetFile().getFileName(), c.current) << c.chosen.getFileName();
        // The open folder moves only on a successful load, to the chosen file's folder, here
        // "sub".
        EXPECT_EQ (ContentFolders::lastOpenFolder, c.openFolder) << c.chosen.getFileName();
        // A cancelled chooser is skipped; for every chosen file, loaded or refused, the header
        // must match the engine's current name.
        if (c.chosen != juce::File())
        {
            EXPECT_EQ (presetBoxText(), engine().getPresetName()) << c.chosen.getFileName();
        }
    }
    // The last case, a successful load, showed only the chooser.
    EXPECT_EQ (dialogs->shown.size(), 1u);

    // A direct load answers true whatever the file was.
    EXPECT_TRUE (app->loadSoundFile (text));
    // Both calls must return true, even for the text file and the broken file.
    EXPECT_TRUE (app->loadSoundFile (broken));
}

//==============================================================================
TEST (StandaloneApplication, StartsAndShutsDownAsTheFrameworkRunsIt)
{
    const auto settingsFile = MEngine::getAudioSettingsFile();
    // Deleted so start-up finds no saved device state and the check at shutdown shows whether
    // anything wrote one.
    settingsFile.deleteFile();

    auto app = std::make_unique<App>();
    EXPECT_TRUE (RunMode::isStandalone());
    // The framework's own start: the single-instance test, then initialise.
    auto& base = static_cast<juce::JUCEApplicationBase&> (*app);
    ASSERT_TRUE (base.initialiseApp()) << "no other instance runs and nothing asked to quit";

    ASSERT_NE (app->mainWindow, nullptr);
    EXPECT_TRUE (app->mainWindow->isOnDesktop());
    // The editor's shared look-and-feel stands in for the program's while the editor is open.
    EXPECT_NE (dynamic_cast<MLookAndFeel*> (&juce::Desktop::getInstance().getDefaultLookAndFeel()), nullptr);
    auto& engine = *app->getEngine();
    EXPECT_TRUE (engine.standaloneAudio);
    ASSERT_NE (engine.deviceManager, nullptr);
    // prepared must match whether a device is open, so the check passes on machines with no audio
    // device as well.
    EXPECT_EQ (engine.deviceManager->getCurrentAudioDevice() != nullptr, engine.prepared)
        << "an open device prepares the engine";
    // The SafePointer becomes null once the window is deleted, which the check after shutdown
    // relies on.
    juce::Component::SafePointer<juce::Component> window (app->mainWindow.get());

    // Zero is the exit code the framework would return.
    EXPECT_EQ (base.shutdownApp(), 0);
    EXPECT_EQ (window, nullptr);
    EXPECT_EQ (app->mainWindow, nullptr);
    EXPECT_EQ (app->menuModel, nullptr);
    // The desktop's default look-and-feel no longer points at the application's own member after
    // shutdown.
    EXPECT_NE (&juce::Desktop::getInstance().getDefaultLookAndFeel(), &app->lookAndFeel);
    EXPECT_FALSE (settingsFile.exists()) << "the device state is saved only by the settings page";
    app.reset();
    // Delivers the messages left by destruction before the next test starts.
    pumpPending();
}

TEST (StandaloneDevices, StartWithAnyDeviceStateFileAndLeaveItAsItWas)
{
    const auto file = MEngine::getAudioSettingsFile();
    struct Case { const char* what; const char* content; };
    const Case cases[] = {
        { "missing", nullptr },
        { "malformed", "<DEVICESETUP deviceType=" },
        { "foreign", "<TalvoraSettings/>" },
        { "a device that is not there", "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Nowhere\" "
                                        "audioDeviceRate=\"12345\" audioDeviceBufferSize=\"7\">"
                                        "<MIDIINPUT name=\"Gone\" identifier=\"Gone\"/></DEVICESETUP>" },
    };
    for (auto& c : cases)
    {
        // Each case starts with no file, so content from the previous case cannot leak into it.
        file.deleteFile();
        if (c.content != nullptr)
        {
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (file.replaceWithText (c.content));
        }

        {
            // Scoped so the processor and its device manager are destroyed before the file is
            // checked.
            GlissaroAudioProcessor processor;
            auto& engine = processor.getEngine();
            engine.initialiseStandaloneAudio();
            ASSERT_NE (engine.deviceManager, nullptr) << c.what;
            EXPECT_TRUE (engine.standaloneAudio);
            // MIDI inputs are enabled only when no settings file exists; with any file present,
            // even a malformed one, none are enabled.
            for (const auto& input : juce::MidiInput::getAvailableDevices())
                EXPECT_EQ (engine.deviceManager->isMidiInputDeviceEnabled (input.identifier), c.content == nullptr)
                    << c.what << ": " << input.name;
        }
        // Runs deferred work left by destruction before the file is inspected.
        pumpPending();
        EXPECT_EQ (file.exists(), c.content != nullptr) << c.what;
        if (c.content != nullptr)
        {
            // The file must match its content exactly, so starting and stopping never rewrites it.
            EXPECT_EQ (file.loadFileAsString(), c.content) << c.what;
        }
    }
    // Removed so later tests do not start with this file.
    file.deleteFile();
}
}
