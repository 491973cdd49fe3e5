// The header: the preset menu and its file actions through scripted dialogs,
// previous and next with their wraps, the MIDI channel menu, the timer's
// light and render activity, and the presets button's layout.

#include "engine/persistence/ContentFolders.h"
#include "engine/GlissaroAudioProcessor.h"
#include "engine/clouds/MTalvora.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"
#include "platform/DialogService.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"
#include "support/TempFolder.h"
#include "support/TestWindow.h"
#include "ui/editor/AboutComponent.h"
#include "ui/editor/EditorComponent.h"
#include "ui/editor/GlissaroAudioProcessorEditor.h"
#include "ui/editor/HeaderComponent.h"
#include "ui/editor/MainComponent.h"
#include "ui/editor/browser/MTableListBox.h"
#include "ui/editor/browser/PresetsComponent.h"
#include "ui/widgets/LevelMeters.h"
#include "ui/widgets/RotaryKnob.h"
#include "ui/editor/settings/SettingsComponent.h"
#include "ui/widgets/MPopupMenu.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
// The editor is built on the first header() call, so a test can change engine state, such as
// editorVisible, before it exists.
struct HeaderFixture : ::testing::Test
{
    test::TempFolder temp;
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    GlissaroAudioProcessor processor;
    MEngine& engine = processor.getEngine();
    std::unique_ptr<GlissaroAudioProcessorEditor> editor;

    HeaderFixture()
    {
        DialogService::set (dialogs);
        // Choosers start in the temporary folder, so nothing is read from or written to the user's
        // folders.
        ContentFolders::lastSaveFolder = temp.folder;
        ContentFolders::lastOpenFolder = temp.folder;
    }

    ~HeaderFixture() override
    {
        // Menus are dismissed before the editor goes, and pending callbacks run while the scripted
        // service is still set.
        MPopupMenu::dismissAllActiveMenus();
        editor.reset();
        pumpPending();
        DialogService::set (nullptr);
    }

    /** Saves one preset file per name into the temporary folder, lists the
        folder and leaves no current preset. */
    void makePresets (const juce::StringArray& names)
    {
        // An ASSERT here returns only from this helper; the calling test goes on.
        for (auto& name : names)
            ASSERT_TRUE (engine.savePreset (preset (name)));
        engine.presets.setFolder (temp.folder);
        // With no current preset, a test starts from no selection unless it sets one itself.
        engine.setCurrentPreset (juce::File());
    }

    juce::File preset (const juce::String& name) const { return temp.folder.getChildFile (name + ".tlv"); }

    // Builds the editor once; later calls reuse it.
    HeaderComponent& header()
    {
        if (editor == nullptr)
            editor.reset (new GlissaroAudioProcessorEditor (processor));
        return *editor->getMainComponent()->headerComponent;
    }

    juce::StringArray shownKinds() const
    {
        juce::StringArray kinds;
        for (auto& shown : dialogs->shown)
            kinds.add (shown.kind + " " + shown.title);
        return kinds;
    }
};

}

TEST_F (HeaderFixture, ChildrenInOrderAtTheirPlacesWithTheirSetUp)
{
    auto& h = header();
    auto& main = *editor->getMainComponent();
    // Index i must match the header's child i, in both identity and bounds.
    const std::pair<juce::Component*, juce::Rectangle<int>> children[] = {
        { h.stereoMeter.get(), { 760, 32, 85, 28 } },   { h.aboutButton.get(), { 3, 27, 251, 39 } },
        { h.presetBox.get(), { 368, 32, 240, 30 } },    { h.midiLed.get(), { 480, 13, 8, 8 } },
        { h.midiChannelButton.get(), { 472, 4, 25, 25 } }, { h.activityBar.get(), { 368, 68, 240, 11 } },
        { h.presetsButton.get(), { 331, 32, 33, 31 } }, { h.editorButton.get(), { 649, 32, 33, 31 } },
        { h.logoButton.get(), { 867, 28, 102, 35 } },   { h.volumeKnob.get(), { 709, 27, 42, 52 } },
        { h.volumeLabel.get(), { 704, 8, 52, 20 } },    { h.previousButton.get(), { 612, 32, 33, 15 } },
        { h.nextButton.get(), { 612, 47, 33, 15 } },    { h.settingsButton.get(), { 294, 32, 33, 31 } },
    };
    ASSERT_EQ (h.getNumChildComponents(), 14);
    for (int i = 0; i < 14; ++i)
    {
        EXPECT_EQ (h.getChildComponent (i), children[i].first) << i;
        EXPECT_EQ (children[i].first->getBounds(), children[i].second) << i;
        // Image buttons take clicks in every corner, drawn or not.
        if (auto* button = dynamic_cast<juce::ImageButton*> (children[i].first))
        {
            // The corners (0, 0) and (width - 1, height - 1) must both accept clicks.
            for (auto corner : { juce::Point<int> (0, 0), { button->getWidth() - 1, button->getHeight() - 1 } })
                EXPECT_TRUE (static_cast<juce::Component*> (button)->hitTest (corner.x, corner.y)) << i;
        }
    }
    EXPECT_EQ (h.getBounds(), juce::Rectangle<int> (0, 0, 980, 90));

    // The volume knob is bound to parameter id 4, the id the harness records for mainVolume.
    EXPECT_EQ (h.volumeKnob->parameterId, 4);
    EXPECT_EQ (h.volumeKnob->getTextBoxWidth(), 50);
    EXPECT_EQ (h.volumeKnob->getTextBoxHeight(), 14);
    EXPECT_EQ (&h.volumeKnob->getLookAndFeel(), &main.darkLookAndFeel) << "its value box is drawn dark";
    EXPECT_EQ (h.stereoMeter->getMeter (0).maxDb, 0.4f);
    EXPECT_EQ (h.stereoMeter->getMeter (1).maxDb, 0.4f);
    EXPECT_FALSE (h.stereoMeter->getMeter (0).vertical);
    EXPECT_TRUE (h.aboutComponent->attached);
    // The settings content is attached on first showing only; about is attached from the start.
    EXPECT_FALSE (h.settingsComponent->attached) << "attached when first shown";
    EXPECT_TRUE (h.presetsButton->getClickingTogglesState());
    EXPECT_FALSE (h.settingsButton->getClickingTogglesState());
}

TEST_F (HeaderFixture, PresetMenuListsActionsThenPresetsWithTheCurrentSelected)
{
    makePresets ({ "Bass", "Lead", "Pad" });
    engine.setCurrentPreset (preset ("Lead"));
    auto& h = header();

    // The files list as Bass, Lead, Pad, so Lead at index 1 has id firstPresetId + 1.
    EXPECT_EQ (h.presetBox->getSelectedId(), HeaderComponent::firstPresetId + 1);
    EXPECT_EQ (h.presetBox->getText(), "Lead");

    TestWindow window (*editor);
    h.presetBox->showPopup();
    // "-" rows are separators and "[x]" marks the ticked row.
    EXPECT_EQ (openMenuRows().joinIntoString ("|"), "Open ...|New|-|Save|Save As ...|-|Bass|Lead [x]|Pad");

    juce::Array<int> ids;
    for (int i = 0; i < h.presetBox->getNumItems(); ++i)
        ids.add (h.presetBox->getItemForIndex (i)->itemId);
    // Separators carry no id: the actions are 1 to 4 and Bass, Lead, Pad are 6, 7, 8, so
    // firstPresetId is 6 here.
    EXPECT_EQ (ids, juce::Array<int> ({ 1, 2, 3, 4, 6, 7, 8 }));
}

TEST_F (HeaderFixture, PreviousAndNextWrapBothWaysAndStartAtTheFirst)
{
    makePresets ({ "A", "B", "C" });
    auto& h = header();

    struct Case { const char* current; bool next; const char* loaded; };
    // Previous from A wraps to C, next from C wraps to A, and with no current preset both
    // directions load the first file.
    const Case cases[] = {
        { "A", false, "C" }, { "B", false, "A" }, { "C", false, "B" },
        { "A", true, "B" },  { "C", true, "A" },
        { nullptr, false, "A" }, { nullptr, true, "A" },
    };
    for (auto& c : cases)
    {
        engine.setCurrentPreset (c.current != nullptr ? preset (c.current) : juce::File());
        (c.next ? h.nextButton : h.previousButton)->triggerClick();
        pumpPending();
        EXPECT_EQ (engine.getCurrentPresetPath(), preset (c.loaded).getFullPathName())
            << "from " << (c.current != nullptr ? c.current : "none") << (c.next ? " next" : " previous");
        EXPECT_EQ (h.presetBox->getText(), c.loaded);
    }
    EXPECT_TRUE (dialogs->shown.empty());
}

TEST_F (HeaderFixture, AnEntryNamedNewSoundStandsInForAMissingCurrentPreset)
{
    makePresets ({ "A", "New Sound", "Z" });
    // With no current preset, the entry named New Sound at index 1 is taken as current, so next
    // loads index 2, Z.
    EXPECT_EQ (header().getCurrentPresetIndex(), 1);
    header().nextButton->triggerClick();
    pumpPending();
    EXPECT_EQ (engine.getCurrentPresetPath(), preset ("Z").getFullPathName());
}

TEST_F (HeaderFixture, PreviousAndNextInAnEmptyFolderLoadNothingAndSayNothing)
{
    const auto elsewhere = temp.write ("elsewhere/Keys.tlv", "");
    // Saving makes this file current; the clicks below must leave it current.
    ASSERT_TRUE (engine.savePreset (elsewhere));
    temp.folder.getChildFile ("empty").createDirectory();
    engine.presets.setFolder (temp.folder.getChildFile ("empty"));
    for (auto* button : { header().previousButton.get(), header().nextButton.get() })
    {
        button->triggerClick();
        pumpPending();
        EXPECT_EQ (engine.getCurrentPresetPath(), elsewhere.getFullPathName()) << button->getName();
    }
    // An empty folder has no entry to load, so no error box appears either.
    EXPECT_TRUE (dialogs->shown.empty()) << "no entry: no file to fail on";
}

TEST_F (HeaderFixture, SaveWithoutACurrentFileProposesALegalUnusedNameInTheSaveFolder)
{
    struct Case { const char* presetName; bool taken; const char* proposed; };
    // The stored name is cut down to a legal file name: "../up/Bass" loses its dots and slashes to
    // "upBass", ".." leaves nothing and falls back to "New Sound", and a taken "Bass" becomes
    // "Bass 1".
    const Case cases[] = {
        { "Bass", false, "Bass.tlv" },
        { "Bass", true, "Bass 1.tlv" },
        { "../up/Bass", false, "upBass.tlv" },
        { "..", false, "New Sound.tlv" },
    };
    for (auto& c : cases)
    {
        temp.folder.deleteRecursively();
        // A fresh folder for each case, so only the touched Bass.tlv can exist.
        temp.folder.createDirectory();
        engine.setCurrentPreset (juce::File());
        engine.presets.setStoredName (c.presetName);
        if (c.taken)
            temp.touch ("Bass.tlv");
        dialogs->shown.clear();

        header().presetMenuAction (HeaderComponent::saveId);

        ASSERT_EQ (dialogs->shown.size(), 1u) << c.presetName;
        const auto& chooser = dialogs->shown[0];
        EXPECT_EQ (chooser.kind, "save");
        EXPECT_EQ (chooser.title, "Choose a file to save...");
        EXPECT_EQ (chooser.patterns, "*.tlv");
        EXPECT_EQ (chooser.start, temp.folder.getChildFile (c.proposed)) << c.presetName;
        // Nothing is queued for the chooser, so it ends as a cancel and only the touched file may
        // exist.
        EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFiles), c.taken ? 1 : 0)
            << "cancel writes nothing";
    }
}

TEST_F (HeaderFixture, SaveAsAppendsTheExtensionAndConfirmsATargetTheChooserDidNotSee)
{
    makePresets ({ "Lead" });
    // Kept to prove later that the refused overwrite left Lead.tlv untouched.
    const auto before = preset ("Lead").getLastModificationTime();
    auto& h = header();

    // A new name without extension is saved with it, and becomes current.
    dialogs->files = { temp.folder.getChildFile ("Pluck") };
    h.presetMenuAction (HeaderComponent::saveAsId);
    EXPECT_TRUE (preset ("Pluck").existsAsFile());
    EXPECT_EQ (engine.getCurrentPresetPath(), preset ("Pluck").getFullPathName());
    EXPECT_EQ (ContentFolders::lastSaveFolder, temp.folder);
    EXPECT_EQ (h.presetBox->getText(), "Pluck");

    // "Lead" names an existing "Lead.tlv": asked first, Cancel keeps it.
    dialogs->shown.clear();
    // The chooser sees "Lead" without extension, so its own overwrite warning cannot cover
    // Lead.tlv; the header asks separately, and false answers Cancel.
    dialogs->files = { temp.folder.getChildFile ("Lead") };
    dialogs->answers = { false };
    h.presetMenuAction (HeaderComponent::saveAsId);
    EXPECT_EQ (shownKinds().joinIntoString ("|"), "save Choose a file to save...|question File already exists");
    EXPECT_TRUE (dialogs->shown[0].warnAboutOverwriting);
    EXPECT_EQ (preset ("Lead").getLastModificationTime(), before);
    EXPECT_EQ (engine.getCurrentPresetPath(), preset ("Pluck").getFullPathName());
}

/** Scripted dialogs that note what the preset box shows while each one is on screen. */
struct PresetBoxWatchingDialogs : ScriptedDialogService
{
    // Must be set before any dialog opens; each override records the box's text, then defers to
    // the scripted base.
    MComboBox* box = nullptr;
    juce::StringArray seen;

    void askQuestion (juce::Component* owner, const juce::String& title, const juce::String& message,
                      const juce::String& confirmText, const juce::String& cancelText,
                      std::function<void (bool)> onAnswer, Icon icon) override
    {
        seen.add (box->getText());
        ScriptedDialogService::askQuestion (owner, title, message, confirmText, cancelText, std::move (onAnswer), icon);
    }
    void chooseFileToOpen (juce::Component* owner, const juce::String& title, const juce::File& start,
                           const juce::String& patterns, std::function<void (juce::File)> onChosen) override
    {
        seen.add (box->getText());
        ScriptedDialogService::chooseFileToOpen (owner, title, start, patterns, std::move (onChosen));
    }
    void chooseFileToSave (juce::Component* owner, const juce::String& title, const juce::File& start,
                           const juce::String& patterns, bool warn, std::function<void (juce::File)> onChosen) override
    {
        seen.add (box->getText());
        ScriptedDialogService::chooseFileToSave (owner, title, start, patterns, warn, std::move (onChosen));
    }
};

TEST_F (HeaderFixture, ThePresetBoxShowsTheSoundsNameWhileItsChooserOrQuestionIsOpen)
{
    makePresets ({ "Lead" });
    engine.setCurrentPreset (preset ("Lead"));
    auto& h = header();
    h.update();
    auto watching = std::make_shared<PresetBoxWatchingDialogs>();
    watching->box = h.presetBox.get();
    watching->answers = { false };
    // Replaces the fixture's service, so these dialogs are recorded here, and each question is
    // answered false.
    DialogService::set (watching);

    // Chosen from the box's own menu, as the user does; each dialog is cancelled.
    for (int id : { HeaderComponent::openId, HeaderComponent::saveId, HeaderComponent::saveAsId })
    {
        // Choosing through the box with a synchronous notification runs the action as the menu
        // does; afterwards the box must show the sound's name again, not the action.
        h.presetBox->setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (h.presetBox->getText(), "Lead") << "afterwards, for " << id;
    }
    // Three dialogs: the open chooser, the overwrite question that Save asks when a current file
    // exists, and the save-as chooser.
    EXPECT_EQ (watching->seen.joinIntoString ("|"), "Lead|Lead|Lead");
}

TEST_F (HeaderFixture, SaveOverTheCurrentFileAsksFirst)
{
    makePresets ({ "Lead" });
    engine.setCurrentPreset (preset ("Lead"));
    // Marks the file so an overwrite is detectable by content.
    preset ("Lead").replaceWithText ("old");
    auto& h = header();

    dialogs->answers = { false };
    h.presetMenuAction (HeaderComponent::saveId);
    ASSERT_EQ (dialogs->shown.size(), 1u);
    const auto& question = dialogs->shown[0];
    EXPECT_EQ (question.title, "File already exists");
    EXPECT_EQ (question.message, "There's already a file called: " + preset ("Lead").getFullPathName()
                                     + "\n\nAre you sure you want to overwrite it?");
    EXPECT_EQ (question.buttons, juce::StringArray ({ "Overwrite", "Cancel" }));
    EXPECT_EQ (question.icon, DialogService::Icon::warning);
    EXPECT_EQ (preset ("Lead").loadFileAsString(), "old");

    dialogs->answers = { true };
    h.presetMenuAction (HeaderComponent::saveId);
    // A true answer lets the save replace the marked content.
    EXPECT_NE (preset ("Lead").loadFileAsString(), "old");
}

TEST_F (HeaderFixture, AFailedWriteShowsOneBox)
{
    // The chosen target lies beneath a plain file, so the write fails and one alert follows the
    // chooser.
    const auto blocker = temp.touch ("blocker");
    dialogs->files = { blocker.getChildFile ("Lead.tlv") };
    header().presetMenuAction (HeaderComponent::saveAsId);
    EXPECT_EQ (shownKinds().joinIntoString ("|"), "save Choose a file to save...|alert Error");
    EXPECT_EQ (dialogs->shown.back().message, "Failed to save file.");
}

TEST_F (HeaderFixture, OpenLoadsTlvFilesOnlyAndSaysWhenOneFails)
{
    makePresets ({ "Keys" });
    const auto text = temp.write ("notes.txt", "hello");
    const auto broken = temp.write ("Broken.tlv", "not a sound");
    auto& h = header();

    struct Case { juce::File chosen; const char* current; bool error; };
    // Cancelled and non-.tlv choices load nothing and say nothing; a broken .tlv shows one error
    // box; a good one becomes current.
    const Case cases[] = {
        { {}, "", false },                                  // cancelled
        { text, "", false },                                // not a preset: ignored
        { broken, "", true },                               // fails to load: said
        { preset ("Keys"), "Keys.tlv", false },
    };
    for (auto& c : cases)
    {
        dialogs->shown.clear();
        dialogs->files = { c.chosen };
        // Cleared for each case, so the current file reflects only this case's open.
        engine.setCurrentPreset (juce::File());
        h.presetMenuAction (HeaderComponent::openId);

        ASSERT_GE (dialogs->shown.size(), 1u);
        EXPECT_EQ (dialogs->shown[0].title, "Choose a file to open...");
        EXPECT_EQ (dialogs->shown[0].patterns, "*.tlv");
        EXPECT_EQ (dialogs->shown.size(), c.error ? 2u : 1u) << c.chosen.getFileName();
        if (c.error)
        {
            EXPECT_EQ (dialogs->shown[1].title + "/" + dialogs->shown[1].message, "Error/Failed to load file.");
        }
        EXPECT_EQ (engine.presets.getCurrentPresetFile().getFileName(), c.current) << c.chosen.getFileName();
    }
}

TEST_F (HeaderFixture, APresetFileThatEndsEarlyIsRefusedOnEveryPathAndTheSoundStays)
{
    // "Cut" lost its last bytes; A is the current preset and sound.
    engine.setValue (ParameterId::vcfCutoff, 180.0f, 0);
    makePresets ({ "Cut" });
    const auto cut = preset ("Cut");
    juce::MemoryBlock data;
    ASSERT_TRUE (cut.loadFileAsData (data));
    data.setSize (data.getSize() - 4);
    ASSERT_TRUE (cut.replaceWithData (data.getData(), data.getSize()));
    const auto newSound = ContentFolders::getFactoryPresetsFolder().getChildFile ("New Sound.tlv");
    // The factory New Sound gets the same truncated bytes, so New fails too; it is deleted at the
    // end.
    ASSERT_TRUE (newSound.replaceWithData (data.getData(), data.getSize()));
    engine.setValue (ParameterId::vcfCutoff, 500.0f, 0);
    // A is saved with cutoff 500, and the listing becomes A, Cut, so Cut is at index 1.
    makePresets ({ "A" });
    ASSERT_EQ (engine.presets.getFiles().indexOf (cut), 1);

    auto& h = header();
    h.presetsButton->triggerClick();
    pumpPending();
    auto& browser = *editor->getMainComponent()->editorComponent->presetBrowser;

    struct Path { const char* name; std::function<void()> open; };
    // With two files both previous and next from A (index 0) reach Cut at index 1, so all six
    // paths try the truncated data.
    const Path paths[] = {
        { "browser row", [&] { browser.presetTableModel->loadRow (1); } },
        { "header menu", [&] { h.presetMenuAction (HeaderComponent::firstPresetId + 1); } },
        { "header Open ...", [&] { dialogs->files = { cut }; h.presetMenuAction (HeaderComponent::openId); } },
        { "header New", [&] { h.presetMenuAction (HeaderComponent::newId); } },
        { "previous", [&] { h.previousButton->triggerClick(); } },
        { "next", [&] { h.nextButton->triggerClick(); } },
    };
    for (auto& path : paths)
    {
        SCOPED_TRACE (path.name);
        // Each path starts with A current and shown, and with no recorded dialogs.
        engine.setCurrentPreset (preset ("A"));
        h.update();
        dialogs->shown.clear();
        path.open();
        pumpPending();

        ASSERT_FALSE (dialogs->shown.empty());
        EXPECT_EQ (dialogs->shown.back().title + "/" + dialogs->shown.back().message, "Error/Failed to load file.");
        // The sound stays A's: the cutoff is still 500, not Cut's 180.
        EXPECT_EQ (engine.getValue (ParameterId::vcfCutoff, 0), 500.0f);
        EXPECT_EQ (engine.getCurrentPresetPath(), preset ("A").getFullPathName());
        EXPECT_EQ (h.presetBox->getText(), "A");
    }
    newSound.deleteFile();
}

TEST_F (HeaderFixture, MidiChannelMenuTicksTheChannelAndStoresTheChoice)
{
    auto& h = header();
    TestWindow window (*editor);

    engine.midiChannel = 5;
    h.showMidiChannelMenu();
    const auto rows = openMenuRows();
    // 18 rows: a title, Omni, then channels 1 to 16, so channel n is row n + 1 and channel 5 is
    // row 6.
    ASSERT_EQ (rows.size(), 18);
    EXPECT_EQ (rows[0], "MIDI Channel");
    EXPECT_EQ (rows[1], "Omni");
    EXPECT_EQ (rows[5], "4");
    EXPECT_EQ (rows[6], "5 [x]");
    EXPECT_EQ (rows[17], "16");
    MPopupMenu::dismissAllActiveMenus();
    pumpPending();
    EXPECT_EQ (engine.midiChannel.load(), 5) << "dismissed: nothing changes";

    struct Case { int result; int stored; };
    for (auto c : { Case { 0, 5 }, Case { 9, 9 }, Case { 17, 0 }, Case { 0, 0 }, Case { 1, 1 } })
    {
        // Result 0 keeps the stored channel, 1 to 16 store that channel, and 17 stores 0, Omni:
        // from 5, results 0, 9, 17, 0, 1 give 5, 9, 0, 0, 1.
        h.midiChannelMenuFinished (c.result);
        EXPECT_EQ (engine.midiChannel.load(), c.stored) << c.result;
    }

    engine.midiChannel = 0;
    h.showMidiChannelMenu();
    EXPECT_EQ (openMenuRows()[1], "Omni [x]");
}

TEST_F (HeaderFixture, TimerTakesTheMidiFlagAndShowsTheShareOfFinishedClouds)
{
    auto& h = header();
    // With the flag unset, the LED stays off.
    h.timerCallback();
    EXPECT_FALSE (h.midiLed->getToggleState());

    engine.midiActivity = true;
    h.timerCallback();
    EXPECT_TRUE (h.midiLed->getToggleState());
    // The timer takes the flag, so the next tick turns the LED off again.
    EXPECT_FALSE (engine.midiActivity.load()) << "the flag is taken";
    h.timerCallback();
    EXPECT_FALSE (h.midiLed->getToggleState());

    // Render states set by hand on a pool that renders nothing any more.
    auto& pool = engine.getPool();
    // A stopped pool keeps the states set below.
    pool.stop();
    juce::Array<MTalvora*> clouds;
    for (int key = 0; key < MTalvoraPool::numKeys; ++key)
        if (auto* cloud = pool.getCloud (1, key))
            clouds.add (cloud);
    ASSERT_GT (clouds.size(), 7);
    // The last seven clouds are rendered and the rest queued; activity is rendered over all, 7 /
    // clouds.size().
    const int firstRendered = clouds.size() - 7;
    int index = 0;
    for (auto* cloud : clouds)
        cloud->jobState = index++ < firstRendered ? MTalvora::queued : MTalvora::rendered;

    engine.talvoraActive = true;
    h.timerCallback();
    EXPECT_DOUBLE_EQ (h.activity, 7.0 / clouds.size());

    engine.talvoraActive = false;
    // With the clouds off, the bar is empty whatever the states are.
    h.timerCallback();
    EXPECT_EQ (h.activity, 0.0);

    engine.talvoraActive = true;
    for (auto* cloud : clouds)
        cloud->jobState = MTalvora::idle;
    h.timerCallback();
    EXPECT_EQ (h.activity, 0.0) << "nothing queued: the bar is empty";
}

TEST_F (HeaderFixture, PresetsButtonShowsAHiddenSectionAreaWithBothButtonsOn)
{
    // Set before the editor exists, so it starts without the section area at height 182.
    engine.editorVisible = false;
    auto& h = header();
    auto& main = *editor->getMainComponent();
    EXPECT_EQ (editor->getHeight(), 182);
    EXPECT_FALSE (h.editorButton->getToggleState());

    // One click shows both the section area and the browser, grows the editor to 711 and turns
    // both buttons on.
    h.presetsButton->triggerClick();
    pumpPending();
    EXPECT_TRUE (engine.editorVisible);
    EXPECT_TRUE (engine.presetsVisible);
    EXPECT_TRUE (main.editorComponent->isVisible());
    ASSERT_NE (main.editorComponent->presetBrowser, nullptr);
    EXPECT_TRUE (main.editorComponent->presetBrowser->isVisible());
    EXPECT_TRUE (h.presetsButton->getToggleState());
    EXPECT_TRUE (h.editorButton->getToggleState());
    EXPECT_EQ (editor->getHeight(), 711);

    h.presetsButton->triggerClick();
    pumpPending();
    EXPECT_FALSE (engine.presetsVisible);
    EXPECT_FALSE (h.presetsButton->getToggleState());

    // The editor button hides the whole area and the height returns to 182.
    h.editorButton->triggerClick();
    pumpPending();
    EXPECT_FALSE (engine.editorVisible);
    EXPECT_EQ (editor->getHeight(), 182);
}

TEST_F (HeaderFixture, ClosingAnEditorClosesOnlyItsOwnWindows)
{
    GlissaroAudioProcessor otherProcessor;
    std::unique_ptr<GlissaroAudioProcessorEditor> other (new GlissaroAudioProcessorEditor (otherProcessor));
    auto& h = header();

    // Settings opens from the other editor's header, about from this one's.
    other->getMainComponent()->headerComponent->showSettings();
    h.showAbout();
    pumpPending();
    // Scans the desktop's components for a dialog window with that title; null when none has it.
    auto windowNamed = [] (const juce::String& title)
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
                if (window->getName() == title)
                    return window;
        return static_cast<juce::DialogWindow*> (nullptr);
    };
    auto* settings = windowNamed ("Settings");
    auto* about = windowNamed ("About Talvora");
    ASSERT_NE (settings, nullptr);
    ASSERT_NE (about, nullptr);
    EXPECT_EQ (settings->getContentComponent(), other->getMainComponent()->headerComponent->settingsComponent.get());
    EXPECT_EQ (settings->getBackgroundColour(), juce::Colour (0xff0e345a));
    EXPECT_FALSE (settings->isResizable());
    EXPECT_TRUE (other->getMainComponent()->headerComponent->settingsComponent->attached);

    // Only this editor's about window closes; the other editor's settings window stays until that
    // editor goes.
    editor.reset();
    pumpPending();
    EXPECT_EQ (windowNamed ("About Talvora"), nullptr);
    EXPECT_NE (windowNamed ("Settings"), nullptr) << "another editor's window stays";

    other.reset();
    pumpPending();
    EXPECT_EQ (windowNamed ("Settings"), nullptr);
}

TEST_F (HeaderFixture, SettingsAndAboutKeepTheirSizeAtEveryOpening)
{
    auto& h = header();
    struct Row { const char* title; juce::Button* button; juce::Component* content; juce::Rectangle<int> size; };
    const Row rows[] = {
        { "Settings", h.settingsButton.get(), h.settingsComponent.get(), { 600, 430 } },
        { "About Talvora", h.aboutButton.get(), h.aboutComponent.get(), { 600, 401 } },
    };
    for (const auto& row : rows)
    {
        // Ten openings each, to catch a size that drifts from one opening to the next.
        for (int opening = 1; opening <= 10; ++opening)
        {
            SCOPED_TRACE (juce::String (row.title) + ", opening " + juce::String (opening));
            row.button->triggerClick();
            pumpPending();
            // The open dialog is the currently modal component.
            auto* window = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
            ASSERT_NE (window, nullptr);
            EXPECT_EQ (window->getName(), row.title);
            EXPECT_EQ (row.content->getBounds(), row.size);

            // The window shows the content and nothing beside or below it.
            const auto shown = paintComponent (*window);
            const auto content = paintComponent (*row.content);
            ASSERT_EQ (shown.getBounds(), content.getBounds());
            int differing = 0;
            for (int y = 0; y < shown.getHeight(); ++y)
                for (int x = 0; x < shown.getWidth(); ++x)
                    differing += shown.getPixelAt (x, y) != content.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0);
            if (opening == 10)
                saveSnapshot (shown, "dialog-" + juce::String (row.title).replaceCharacter (' ', '-'));

            // The next opening waits until no modal component remains.
            window->closeButtonPressed();
            ASSERT_TRUE (pumpUntil ([] { return juce::Component::getNumCurrentlyModalComponents() == 0; }));
        }
    }
}
}
