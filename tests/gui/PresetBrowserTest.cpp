// The preset browser: its layout, the two folder trees and the preset table
// on a small folder fixture, folder selection and preset loading, and the
// file operations (delete, new folder, rename, drops, another user folder)
// answered through scripted dialogs, with the cases that must change nothing.

#include "engine/persistence/ContentFolders.h"
#include "engine/GlissaroAudioProcessor.h"
#include "engine/GlobalSettings.h"
#include "platform/DialogService.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempFolder.h"
#include "support/TestWindow.h"
#include "ui/editor/EditorComponent.h"
#include "ui/editor/GlissaroAudioProcessorEditor.h"
#include "ui/editor/HeaderComponent.h"
#include "ui/editor/browser/MFileTreeComponent.h"
#include "ui/editor/browser/MTableListBox.h"
#include "ui/editor/MainComponent.h"
#include "ui/editor/browser/PresetsComponent.h"
#include "ui/widgets/MComboBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace talvora::gui
{
namespace
{
/** The folders as they must be before the engine starts its folder scans:
    a user presets folder with Pads (holding Soft) and Leads, and a Basses
    folder in the factory presets, removed again afterwards. */
struct FolderFixture
{
    test::TempFolder temp;
    juce::File user = temp.folder.getChildFile ("User Presets");
    // The factory folder is the real one from ContentFolders, not a temporary one, which is why
    // the Basses folder made in it is deleted again by the destructor.
    juce::File factory = ContentFolders::getFactoryPresetsFolder();
    juce::File factoryBasses = factory.getChildFile ("Basses");

    FolderFixture()
    {
        for (auto* path : { "Pads/Soft", "Leads" })
            user.getChildFile (path).createDirectory();
        factoryBasses.createDirectory();
        // Pointing the settings at the temporary user folder before the processor exists is what
        // lets the engine's first scan list the fixture.
        GlobalSettings::userPresetsPath = user;
    }
    ~FolderFixture() { factoryBasses.deleteRecursively(); }
};

struct PresetBrowserFixture : ::testing::Test
{
    // Declared first, so the folders and the user presets path are in place before the processor
    // below is constructed; members are built in declaration order.
    FolderFixture folders;
    juce::File& user = folders.user;
    // Installed as the dialog service in the constructor: tests queue button answers and chosen
    // files on it and read back every dialog it was asked to show.
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    GlissaroAudioProcessor processor;
    MEngine& engine = processor.getEngine();
    std::unique_ptr<GlissaroAudioProcessorEditor> editor;
    std::unique_ptr<TestWindow> window;

    PresetBrowserFixture() { DialogService::set (dialogs); }

    ~PresetBrowserFixture() override
    {
        // Open menus are dismissed and the window is destroyed before the editor it shows. Pending
        // messages are pumped while the scripted dialogs are still installed, and only then is the
        // service removed.
        juce::PopupMenu::dismissAllActiveMenus();
        window.reset();
        editor.reset();
        pumpPending();
        DialogService::set (nullptr);
    }

    /** Opens the editor in a window and shows the browser as the header's
        presets button does; waits until both trees list the fixture. */
    PresetsComponent& browser()
    {
        // The editor is built on the first call only; later calls return the same browser without
        // reopening it.
        if (editor == nullptr)
        {
            editor.reset (new GlissaroAudioProcessorEditor (processor));
            window = std::make_unique<TestWindow> (*editor);
            // Clicking the header's presets button opens the browser the same way the user does;
            // the pump then lets the click's effects settle.
            main().headerComponent->presetsButton->triggerClick();
            pumpPending();
            auto& b = *main().editorComponent->presetBrowser;
            // The trees fill through asynchronous scans, so this waits until both user folders and
            // the factory Basses folder have items.
            EXPECT_TRUE (pumpUntil ([&] { return b.userTree->findItem (user.getChildFile ("Pads/Soft")) != nullptr
                                              && b.userTree->findItem (user.getChildFile ("Leads")) != nullptr
                                              && b.factoryTree->findItem (folders.factoryBasses) != nullptr; }));
        }
        return *main().editorComponent->presetBrowser;
    }

    MainComponent& main() { return *editor->getMainComponent(); }

    /** Writes a preset file (the current sound) and leaves no current preset. */
    juce::File preset (const juce::File& folder, const juce::String& name)
    {
        // Preset files carry the .tlv extension; the table and the dialogs show that name, such as
        // "B.tlv".
        auto file = folder.getChildFile (name + ".tlv");
        EXPECT_TRUE (engine.savePreset (file));
        engine.setCurrentPreset (juce::File());
        return file;
    }

    /** The folder's item once the tree's scans list it (they run again after every file operation). */
    static FileListTreeItem* item (MFileTreeComponent& tree, const juce::File& folder)
    {
        // The scans run asynchronously and again after every file operation, so the lookup is
        // retried until it succeeds; a failed wait reports the folder's path.
        EXPECT_TRUE (pumpUntil ([&] { return tree.findItem (folder) != nullptr; })) << folder.getFullPathName();
        return tree.findItem (folder);
    }

    void select (MFileTreeComponent& tree, const juce::File& folder)
    {
        auto* item = PresetBrowserFixture::item (tree, folder);
        // Selects this item and deselects the tree's others first.
        item->setSelected (true, true);
    }

    juce::StringArray tableNames()
    {
        juce::StringArray names;
        auto& model = *browser().presetTableModel;
        // Reads the filename column of every row, in the order the table shows them.
        for (int row = 0; row < model.getNumRows(); ++row)
            names.add (model.getCellText (row, MTableListBoxModel::filenameColumn));
        return names;
    }

    juce::StringArray shown() const
    {
        juce::StringArray result;
        for (auto& box : dialogs->shown)
            result.add (box.kind + " " + box.title + ": " + box.message.replace ("\n", "/"));
        return result;
    }

    juce::String currentFolder() const { return engine.presets.getFolderPath(); }
};

/** The visible rows of a tree below its root, as paths relative to the root. */
juce::StringArray treeRows (MFileTreeComponent& tree)
{
    juce::StringArray rows;
    auto* root = tree.getRootItem();
    auto& rootFile = dynamic_cast<FileListTreeItem&> (*root).file;
    // Only rows that are visible count, so the children of a closed folder are absent; the root
    // appears as "/" and every other folder as its path relative to the root.
    for (int i = 0; i < tree.getNumRowsInTree(); ++i)
        if (auto* item = dynamic_cast<FileListTreeItem*> (tree.getItemOnRow (i)))
            rows.add (item == root ? juce::String ("/") : item->file.getRelativePathFrom (rootFile));
    return rows;
}
}

TEST_F (PresetBrowserFixture, CoversTheSectionAreaWithTreesLeftAndTheHeaderlessTableRight)
{
    // A browser constructed on its own is 600 by 400; the editor lays it out at 980 by 529.
    EXPECT_EQ (PresetsComponent().getBounds(), juce::Rectangle<int> (0, 0, 600, 400));

    auto& b = browser();
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (0, 0, 980, 529));
    EXPECT_EQ (b.closeButton->getBounds(), juce::Rectangle<int> (10, 10, 20, 20));
    // The factory tree runs from y 40 for 317 pixels and the user tree starts at 357, just below
    // it; the table fills the right half, 490 wide, from y 40 to the bottom.
    EXPECT_EQ (b.factoryTree->getBounds(), juce::Rectangle<int> (0, 40, 490, 317));
    EXPECT_EQ (b.userTree->getBounds(), juce::Rectangle<int> (0, 357, 490, 171));
    EXPECT_EQ (b.presetTable->getBounds(), juce::Rectangle<int> (490, 40, 490, 489));
    EXPECT_TRUE (b.factoryTree->readOnly);
    EXPECT_FALSE (b.userTree->readOnly);

    auto& table = *b.presetTable;
    EXPECT_EQ (table.getName(), "TableListBox");
    // A header height of zero hides the column header while its two columns of 235 pixels stay
    // defined.
    EXPECT_EQ (table.getHeaderHeight(), 0);
    EXPECT_EQ (table.getRowHeight(), 20);
    auto& header = table.getHeader();
    ASSERT_EQ (header.getNumColumns (true), 2);
    EXPECT_EQ (header.getColumnName (1), "Filename");
    EXPECT_EQ (header.getColumnName (2), "Modified");
    EXPECT_EQ (header.getColumnWidth (1), 235);
    EXPECT_EQ (header.getColumnWidth (2), 235);

    // Light grey, slightly transparent, under the close box.
    const auto image = paintComponent (b);
    EXPECT_TRUE (pixelIs (image, 500, 10, juce::Colour (PresetsComponent::backgroundColour)));

    // Closing the browser also clears the engine's visibility flag and releases the header's
    // toggle button, so all three agree.
    b.closeButton->triggerClick();
    pumpPending();
    EXPECT_FALSE (engine.presetsVisible);
    EXPECT_FALSE (b.isVisible());
    EXPECT_FALSE (main().headerComponent->presetsButton->getToggleState());
}

TEST_F (PresetBrowserFixture, TreesShowTheirRootsOpenAndTheFactoryRootIsSelectedWithoutACurrentFolder)
{
    // With no current folder, the browser selects the factory root and makes it current.
    engine.presets.setFolderPath ({});
    auto& b = browser();

    // Both roots are open and so is Pads, so Pads/Soft is a visible row; the folders are listed by
    // name, so Leads comes before Pads.
    EXPECT_EQ (treeRows (*b.userTree).joinIntoString ("|"), "/|Leads|Pads|Pads/Soft");
    EXPECT_TRUE (treeRows (*b.factoryTree).contains ("Basses"));
    EXPECT_EQ (b.factoryTree->getSelectedFile(), folders.factory);
    EXPECT_EQ (b.userTree->getNumSelectedFiles(), 0);
    EXPECT_EQ (currentFolder(), folders.factory.getFullPathName());

    auto* soft = item (*b.userTree, user.getChildFile ("Pads/Soft"));
    EXPECT_EQ (soft->getTooltip(), user.getChildFile ("Pads/Soft").getFullPathName());
}

TEST_F (PresetBrowserFixture, SelectingAFolderMakesItCurrentClearsTheOtherTreeAndRefreshesTheHeader)
{
    preset (user.getChildFile ("Pads"), "Wide");
    preset (user.getChildFile ("Pads"), "Air");
    preset (user.getChildFile ("Leads"), "Saw");
    auto& b = browser();
    // Before any selection, the factory root is the one selected file.
    ASSERT_EQ (b.factoryTree->getNumSelectedFiles(), 1);

    select (*b.userTree, user.getChildFile ("Pads"));
    EXPECT_EQ (b.factoryTree->getNumSelectedFiles(), 0);
    EXPECT_EQ (currentFolder(), user.getChildFile ("Pads").getFullPathName());
    // Only Pads' presets are listed, sorted by name; Saw in Leads is not.
    EXPECT_EQ (tableNames().joinIntoString ("|"), "Air|Wide");
    auto& presetBox = *main().headerComponent->presetBox;
    // The header's preset box is refreshed for the new folder, so its last entry is the last of
    // Pads' presets.
    EXPECT_EQ (presetBox.getItemText (presetBox.getNumItems() - 1), "Wide");

    // Back in the factory tree: the user tree lets go.
    select (*b.factoryTree, folders.factoryBasses);
    EXPECT_EQ (b.userTree->getNumSelectedFiles(), 0);
    // The factory Basses folder holds no presets, so the table empties.
    EXPECT_EQ (tableNames().size(), 0);
}

TEST_F (PresetBrowserFixture, AFolderOutsideBothTreesSelectsNothingButItsPresetsAreListed)
{
    test::TempFolder elsewhere;
    auto file = preset (elsewhere.folder, "Loose");
    // The current folder lies outside both trees, so neither tree can select it, yet the table
    // still lists that folder.
    engine.setPresetFolder (elsewhere.folder);
    engine.setCurrentPreset (file);

    auto& b = browser();
    EXPECT_EQ (b.factoryTree->getNumSelectedFiles() + b.userTree->getNumSelectedFiles(), 0);
    EXPECT_EQ (tableNames().joinIntoString ("|"), "Loose");
    EXPECT_EQ (b.presetTable->getSelectedRow(), 0) << "the current preset's row";
}

TEST_F (PresetBrowserFixture, TheTableLoadsOnDoubleClickOrReturnOnlyAndDragsItsSelectedPaths)
{
    auto pads = user.getChildFile ("Pads");
    auto air = preset (pads, "Air"), wide = preset (pads, "Wide");
    auto& b = browser();
    select (*b.userTree, pads);
    auto& model = *b.presetTable->getModel();
    auto& ours = *b.presetTableModel;

    EXPECT_EQ (ours.getCellText (0, MTableListBoxModel::modifiedColumn),
               MTableListBoxModel::formatModified (air.getLastModificationTime()));
    // juce::Time counts months from zero, so month index 2 prints as the third month's
    // abbreviation; the format is day, month name, two-digit year, hours and minutes.
    EXPECT_EQ (MTableListBoxModel::formatModified (juce::Time (2026, 2, 5, 7, 9)), "05 Mar 26 07:09");
    EXPECT_EQ (ours.getCellTooltip (1, 1), wide.getFullPathName());
    // Row 2 is past the table's two rows, so its tooltip is empty.
    EXPECT_EQ (ours.getCellTooltip (2, 1), "");

    // A click selects; nothing is loaded.
    b.presetTable->selectRow (1);
    EXPECT_EQ (engine.getCurrentPresetPath(), "");

    // The event carries a click count of 2 and is passed straight to the model's double-click
    // handler; row 1 is Wide, the table being sorted by name.
    const juce::MouseEvent doubleClick (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                        0.0f, 0.0f, b.presetTable.get(), b.presetTable.get(), juce::Time(), {},
                                        juce::Time(), 2, false);
    model.cellDoubleClicked (1, 1, doubleClick);
    EXPECT_EQ (engine.getCurrentPresetPath(), wide.getFullPathName());
    EXPECT_EQ (main().headerComponent->presetBox->getText(), "Wide");

    b.presetTable->selectRow (0);
    b.presetTable->grabKeyboardFocus();
    // Return loads the selected row, here row 0, Air.
    window->pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    pumpPending();
    EXPECT_EQ (engine.getCurrentPresetPath(), air.getFullPathName());

    juce::SparseSet<int> both;
    // The range's end is exclusive, so {0, 2} covers rows 0 and 1; the drag description is an
    // array of their full paths.
    both.addRange ({ 0, 2 });
    const auto description = model.getDragSourceDescription (both);
    ASSERT_TRUE (description.isArray());
    EXPECT_EQ (description[0].toString(), air.getFullPathName());
    EXPECT_EQ (description[1].toString(), wide.getFullPathName());
}

TEST_F (PresetBrowserFixture, APresetNamedInNoUtf8TextIsListedReadableAndLoadsMovesAndDeletesLikeAnyOther)
{
    auto pads = user.getChildFile ("Pads"), leads = user.getChildFile ("Leads");
    preset (pads, "Air");
    const auto staged = preset (pads, "Staged");
    const auto raw = pads.getFullPathName().toStdString() + "/Warm\xff\xfe.tlv";
    // The file is renamed with the C library so its name keeps bytes that are not valid UTF-8.
    ASSERT_EQ (std::rename (staged.getFullPathName().toRawUTF8(), raw.c_str()), 0);
    const auto readable = juce::String::fromUTF8 ("Warm\xc3\xbf\xc3\xbe");

    auto& b = browser();
    select (*b.userTree, pads);
    EXPECT_EQ (tableNames().joinIntoString ("|"), "Air|" + readable);
    // Listing the folder renames the file on disk: the raw path is gone and, as the load below
    // shows, the file now carries the readable name.
    EXPECT_FALSE (std::filesystem::exists (raw));

    b.presetTableModel->returnKeyPressed (1);
    EXPECT_EQ (engine.getCurrentPresetPath(), pads.getChildFile (readable + ".tlv").getFullPathName());
    EXPECT_EQ (main().headerComponent->presetBox->getText(), readable);

    // Dragged onto another folder, then deleted there.
    b.presetTable->selectRow (1);
    juce::DragAndDropTarget::SourceDetails details (
        b.presetTable->getModel()->getDragSourceDescription (b.presetTable->getSelectedRows()), b.presetTable.get(), {});
    // Dropping on the Leads item without Alt moves the file, so it leaves Pads.
    item (*b.userTree, leads)->itemDropped (details, 0);
    select (*b.userTree, leads);
    EXPECT_EQ (tableNames().joinIntoString ("|"), readable);
    b.presetTable->selectRow (0);
    // One answer, true, confirms the delete question.
    dialogs->answers = { true };
    b.presetTableModel->deleteKeyPressed (0);
    EXPECT_EQ (tableNames().size(), 0);
    // Leads must be left with no entry at all, which shows the renamed file really went.
    EXPECT_EQ (std::distance (std::filesystem::directory_iterator (leads.getFullPathName().toStdString()),
                              std::filesystem::directory_iterator()), 0);
    // Removes the raw-named file if it is still there.
    std::filesystem::remove (raw);
}

TEST_F (PresetBrowserFixture, DeletingPresetsAsksWithTheirNamesAndDeletesOnlyOnDelete)
{
    struct Case
    {
        const char* name;
        std::vector<int> rows;
        bool answer;
        const char* box;
        const char* left;
        bool factory = false;
    };
    // Titles and messages switch between singular and plural with the count, and the names are
    // joined with ", ". Each case writes A, B and C again, so what a case leaves depends only on
    // its own rows. The last case shows that factory presets can be deleted too.
    const Case cases[] = {
        { "one, Delete", { 1 }, true,
          "question Delete File: B.tlv//Are you sure you want to permanently erase this item?", "A|C" },
        { "three, Cancel", { 0, 1, 2 }, false,
          "question Delete Files: A.tlv, B.tlv, C.tlv//Are you sure you want to permanently erase these items?", "A|B|C" },
        { "two, Delete", { 0, 2 }, true,
          "question Delete Files: A.tlv, C.tlv//Are you sure you want to permanently erase these items?", "B" },
        { "factory presets, Delete", { 0, 1 }, true,
          "question Delete Files: A.tlv, B.tlv//Are you sure you want to permanently erase these items?", "C", true },
    };

    auto& b = browser();
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& tree = c.factory ? *b.factoryTree : *b.userTree;
        auto folder = c.factory ? folders.factoryBasses : user.getChildFile ("Leads");
        for (auto* name : { "A", "B", "C" })
            preset (folder, name);
        select (tree, folder);
        b.presetTable->deselectAllRows();
        for (int row : c.rows)
            b.presetTable->selectRow (row, true, false);
        dialogs->shown.clear();
        dialogs->answers = { c.answer };

        // The row passed in is 0 in every case, yet the selected rows are the ones deleted, as the
        // single-row case deleting B shows.
        b.presetTableModel->deleteKeyPressed (0);
        EXPECT_EQ (shown().joinIntoString ("\n"), c.box);
        // Every question offers Delete and Cancel, in that order.
        EXPECT_EQ (dialogs->shown.front().buttons.joinIntoString ("|"), "Delete|Cancel");
        EXPECT_EQ (tableNames().joinIntoString ("|"), c.left) << "the list is read again in every case";
        // Clearing the tree's selection lets the next case's select() start from nothing.
        tree.deselectAllFiles();
    }
}

TEST_F (PresetBrowserFixture, PresetDeletionsThatMustNotHappen)
{
    auto leads = user.getChildFile ("Leads");
    auto& b = browser();

    // What was listed is no longer a file that can go: the user is told.
    auto stuck = preset (leads, "Stuck");
    select (*b.userTree, leads);
    b.presetTable->selectRow (0);
    // The listed file is replaced by a folder of the same name with a file inside, so the row now
    // points at something that is not a preset file.
    stuck.deleteFile();
    stuck.getChildFile ("inside").create();
    dialogs->shown.clear();
    b.presetTableModel->deleteKeyPressed (0);
    // The error alert is the second dialog shown during the attempt.
    EXPECT_EQ (shown()[1], "alert Error: Delete Files failed. Check your file permissions and try again.");
    EXPECT_TRUE (stuck.getChildFile ("inside").existsAsFile());

    // No selected row: nothing is asked.
    b.presetTable->deselectAllRows();
    dialogs->shown.clear();
    // With no row selected, the key shows no dialog at all.
    b.presetTableModel->deleteKeyPressed (0);
    EXPECT_TRUE (dialogs->shown.empty());
}

TEST_F (PresetBrowserFixture, DeletingFoldersAsksAndRefusesOnlyTheRoots)
{
    struct Case
    {
        const char* name;
        bool factorySide;
        const char* folder;   // relative to the tree's root; "" for the root
        bool answer;
        const char* box;
        bool gone;
    };
    // Both roots are refused with an alert whatever the answer. Factory folders can be deleted,
    // and Basses is removed last since no later case needs it. Deleting Pads first leaves Leads
    // for the Cancel case.
    const Case cases[] = {
        { "user folder with content, Delete", false, "Pads", true,
          "question Delete Folder: Pads//Are you sure you want to permanently erase this folder?", true },
        { "user folder, Cancel", false, "Leads", false,
          "question Delete Folder: Leads//Are you sure you want to permanently erase this folder?", false },
        { "user root", false, "", true, "alert Not Permitted: Deleting the root folder is not permitted.", false },
        { "factory root", true, "", true, "alert Not Permitted: Deleting the root folder is not permitted.", false },
        { "factory folder, Cancel", true, "Basses", false,
          "question Delete Folder: Basses//Are you sure you want to permanently erase this folder?", false },
        { "factory folder, Delete", true, "Basses", true,
          "question Delete Folder: Basses//Are you sure you want to permanently erase this folder?", true },
    };

    // A preset in Pads/Soft gives Pads content, so the first case deletes a folder that is not
    // empty.
    preset (user.getChildFile ("Pads/Soft"), "Keep");
    auto& b = browser();
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& tree = c.factorySide ? *b.factoryTree : *b.userTree;
        auto root = c.factorySide ? folders.factory : user;
        auto folder = juce::String (c.folder).isEmpty() ? root : root.getChildFile (c.folder);
        select (tree, folder);
        dialogs->shown.clear();
        dialogs->answers = { c.answer };

        // Delete through the key, as the user does.
        tree.grabKeyboardFocus();
        // pressKey returns true only when the key was handled.
        EXPECT_TRUE (window->pressKey (juce::KeyPress (juce::KeyPress::deleteKey)));
        EXPECT_EQ (shown().joinIntoString ("\n"), c.box);
        EXPECT_EQ (! folder.exists(), c.gone);
        if (c.gone)
        {
            // After a delete the tree's root is selected and becomes the current folder.
            EXPECT_EQ (tree.getSelectedFile(), root) << "the root is opened after a delete";
            EXPECT_EQ (currentFolder(), root.getFullPathName());
            EXPECT_TRUE (pumpUntil ([&] { return tree.findItem (folder) == nullptr; })) << "the rescan drops it";
        }
    }
}

TEST_F (PresetBrowserFixture, NewFolderTwiceNumbersTheSecondAndMakesEachCurrent)
{
    auto& b = browser();
    auto leads = user.getChildFile ("Leads");
    for (auto* expected : { "untitled folder", "untitled folder 1" })
    {
        select (*b.userTree, leads);
        // New folders go inside the selected folder and become selected and current, so Leads is
        // selected again before each one; the second name gets a number because the first is
        // taken.
        EXPECT_TRUE (b.newFolder (b.userTree.get()));
        auto made = leads.getChildFile (expected);
        EXPECT_TRUE (made.isDirectory()) << expected;
        EXPECT_EQ (b.userTree->getSelectedFile(), made);
        EXPECT_EQ (currentFolder(), made.getFullPathName());
    }

    // Never in the factory presets.
    select (*b.factoryTree, folders.factoryBasses);
    // The factory tree refuses, returning false and making no folder.
    EXPECT_FALSE (b.newFolder (b.factoryTree.get()));
    EXPECT_FALSE (folders.factoryBasses.getChildFile ("untitled folder").exists());
}

TEST_F (PresetBrowserFixture, FolderMenusOfferWhatEachTreeAndItemAllows)
{
    auto& b = browser();
    auto items = [] (MFileTreeComponent& tree)
    {
        juce::StringArray texts;
        // Each entry is an id and its text; 1 is New Folder, 2 Delete Folder, 3 Change Path, 4
        // Refresh and 5 Rename Folder.
        for (auto& [id, text] : tree.getFolderMenuItems())
            texts.add (juce::String (id) + " " + text);
        return texts.joinIntoString ("|");
    };

    select (*b.factoryTree, folders.factoryBasses);
    // Only Refresh is offered in the factory tree.
    EXPECT_EQ (items (*b.factoryTree), "4 Refresh");
    select (*b.userTree, user);
    // The user root offers Change Path but neither Rename nor Delete; a sub-folder offers those
    // two but not Change Path.
    EXPECT_EQ (items (*b.userTree), "1 New Folder|3 Change Path|4 Refresh");
    select (*b.userTree, user.getChildFile ("Pads"));
    EXPECT_EQ (items (*b.userTree), "1 New Folder|5 Rename Folder|2 Delete Folder|4 Refresh");

    // A right click on an item opens the menu, which is the framework's own.
    auto* leads = item (*b.userTree, user.getChildFile ("Leads"));
    // The item's position within the tree is turned into window coordinates by adding the offsets
    // of the tree, the browser and the editor component.
    const auto at = leads->getItemPosition (true).getCentre() + b.userTree->getPosition() + b.getPosition()
                  + main().editorComponent->getPosition();
    window->click (at, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (openMenuRows().joinIntoString ("|"), "New Folder|Rename Folder|Delete Folder|Refresh");
    // The right click also selects the item it lands on.
    EXPECT_EQ (b.userTree->getSelectedFile(), user.getChildFile ("Leads"));
}

TEST_F (PresetBrowserFixture, RenamingTakesOnlyAPlainFreeName)
{
    struct Case
    {
        const char* text;
        int key;
        const char* result;   // the folder's name afterwards
    };
    // Only "Warm" with Return renames. An empty name, Escape, a sibling folder's name, an existing
    // preset file's name, a path that climbs out and a name starting with a dot all leave Leads as
    // it was.
    const Case cases[] = {
        { "Warm", juce::KeyPress::returnKey, "Warm" },
        { "", juce::KeyPress::returnKey, "Leads" },
        { "Warm", juce::KeyPress::escapeKey, "Leads" },
        { "Pads", juce::KeyPress::returnKey, "Leads" },        // a sibling's name
        { "Bass.tlv", juce::KeyPress::returnKey, "Leads" },    // a preset's name
        { "../Out", juce::KeyPress::returnKey, "Leads" },
        { ".Hidden", juce::KeyPress::returnKey, "Leads" },     // would vanish from the lists
    };

    auto& b = browser();
    auto bass = preset (user, "Bass");
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + " " + juce::String (c.key));
        auto leads = user.getChildFile ("Leads");
        select (*b.userTree, leads);
        // Choosing Rename from the menu places a text editor inside the tree, found below among
        // the tree's child components.
        b.userTree->folderMenuChosen (MFileTreeComponent::renameFolderId);

        juce::TextEditor* nameEditor = nullptr;
        for (auto* child : b.userTree->getChildren())
            if (auto* found = dynamic_cast<juce::TextEditor*> (child))
                nameEditor = found;
        ASSERT_NE (nameEditor, nullptr);
        EXPECT_EQ (nameEditor->getText(), "Leads");
        // The editor starts 28 pixels right of the item's left edge.
        EXPECT_EQ (nameEditor->getX(), item (*b.userTree, leads)->getItemPosition (true).getX() + 28);

        nameEditor->setText (c.text);
        window->pressKey (juce::KeyPress (c.key));
        // The name editor is modal while open, so waiting for no modal component means the key
        // press has ended the edit.
        EXPECT_TRUE (pumpUntil ([&] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
        pumpPending();

        auto renamed = user.getChildFile (c.result);
        EXPECT_TRUE (renamed.isDirectory());
        // A rename must never touch the preset file or the other folder.
        EXPECT_TRUE (bass.existsAsFile());
        EXPECT_TRUE (user.getChildFile ("Pads/Soft").isDirectory());
        if (renamed != leads)
        {
            EXPECT_EQ (currentFolder(), renamed.getFullPathName());
            // The renamed folder is moved back to Leads and the user root double-clicked, and the
            // wait for Leads to reappear means every case starts from the same folder.
            renamed.moveFileTo (leads);
            b.fileDoubleClicked (user);
            ASSERT_TRUE (pumpUntil ([&] { return b.userTree->findItem (leads) != nullptr; }));
        }
    }
}

TEST_F (PresetBrowserFixture, DroppedFilesAreMovedOrCopiedAndNothingIsLostOnTheWay)
{
    struct Case
    {
        const char* name;
        bool alt;
        bool targetHasA;           // an older A.tlv already waits in the target
        std::deque<bool> answers;  // to "File already exists"
        bool sourcesLeft, aReplaced;
        bool diskFull = false;     // no file can grow past 3 bytes during the drop
        bool fromFactory = false;  // the rows are factory presets
    };
    // In the full-disk case the Overwrite answer is given yet the copy fails, so the older A
    // stays. The factory cases show presets can be moved out of the factory folders as well as
    // copied.
    const Case cases[] = {
        { "move", false, false, {}, false, true },
        { "copy with Alt", true, false, {}, true, true },
        { "move over an older A, Overwrite", false, true, { true }, false, true },
        { "move over an older A, Cancel", false, true, { false }, true, false },
        { "copy over an older A onto a full disk, Overwrite", true, true, { true }, true, false, true },
        { "factory presets, move", false, false, {}, false, true, false, true },
        { "factory presets, copy with Alt", true, false, {}, true, true, false, true },
    };

    auto& b = browser();
    auto pads = user.getChildFile ("Pads"), leads = user.getChildFile ("Leads");
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Leads is emptied and made again for each case, so only the case's own older A can be
        // waiting there.
        leads.deleteRecursively();
        leads.createDirectory();
        auto& sourceTree = c.fromFactory ? *b.factoryTree : *b.userTree;
        auto source = c.fromFactory ? folders.factoryBasses : pads;
        // Named b2 so the browser reference b stays visible.
        auto a = source.getChildFile ("A.tlv"), b2 = source.getChildFile ("B.tlv");
        a.replaceWithText ("new A");
        b2.replaceWithText ("B");
        if (c.targetHasA)
            leads.getChildFile ("A.tlv").replaceWithText ("old A");
        dialogs->shown.clear();
        dialogs->answers = c.answers;

        // The rows of the table, dragged onto the Leads folder.
        select (sourceTree, source);
        // Selects rows 0 and 1, A and B in name order.
        b.presetTable->selectRangeOfRows (0, 1);
        juce::DragAndDropTarget::SourceDetails details (
            b.presetTable->getModel()->getDragSourceDescription (b.presetTable->getSelectedRows()), b.presetTable.get(), {});
        auto* target = item (*b.userTree, leads);
        ASSERT_TRUE (target->isInterestedInDragSource (details));
        // Holding Alt makes the drop copy; the modifier state is set globally and cleared after
        // the drop so later cases start without it.
        juce::ModifierKeys::currentModifiers = c.alt ? juce::ModifierKeys::altModifier : 0;
        {
            // The optional holds the size limit only inside this block, so it is lifted again
            // before the results are read.
            std::optional<test::ScopedFileSizeLimit> fullDisk;
            if (c.diskFull)
            {
                // "new A" is five bytes, more than the three allowed, so copying it must fail; the
                // test stops if the limit could not be applied.
                ASSERT_TRUE (fullDisk.emplace (3).isApplied());
            }
            target->itemDropped (details, 0);
        }
        juce::ModifierKeys::currentModifiers = {};

        EXPECT_EQ (a.existsAsFile(), c.sourcesLeft);
        EXPECT_EQ (leads.getChildFile ("A.tlv").loadFileAsString(), c.aReplaced ? "new A" : "old A");
        if (c.diskFull)
        {
            // The failed copy is reported, leaves nothing behind and ends the drop.
            ASSERT_EQ (dialogs->shown.size(), 2u);
            EXPECT_EQ (shown()[1], "alert Error: Move or Copy File failed. Check your file permissions and try again.");
            // Only the older A remains in Leads: B was never copied after A failed.
            EXPECT_EQ (leads.getNumberOfChildFiles (juce::File::findFiles), 1);
            a.deleteFile();
            b2.deleteFile();
            continue;
        }
        EXPECT_TRUE (leads.getChildFile ("B.tlv").existsAsFile());
        // A dialog appears only for the overwrite question, one per queued answer, so drops with
        // no clash show none.
        EXPECT_EQ (dialogs->shown.size(), c.answers.size());
        EXPECT_EQ (currentFolder(), leads.getFullPathName()) << "the target is opened";
        a.deleteFile();
        b2.deleteFile();
    }

    // A move from another disk (the memory disk, where the machine has one)
    // copies the whole file over the older one, then removes the source.
    const juce::File memoryDisk ("/dev/shm");
    if (memoryDisk.isDirectory() && memoryDisk.hasWriteAccess())
    {
        juce::TemporaryFile far (memoryDisk.getChildFile ("A.tlv"));
        ASSERT_TRUE (far.getFile().replaceWithText ("far A"));
        // The arriving file keeps the temporary file's own name, so the older file is placed under
        // that same name to force the overwrite question.
        const auto arrived = leads.getChildFile (far.getFile().getFileName());
        arrived.replaceWithText ("old A");
        dialogs->shown.clear();
        dialogs->answers = { true };
        item (*b.userTree, leads)->moveOrCopyFiles ({ far.getFile().getFullPathName() }, false);
        EXPECT_EQ (arrived.loadFileAsString(), "far A");
        EXPECT_FALSE (far.getFile().exists());
        // The only dialog is the overwrite question, answered true.
        EXPECT_EQ (dialogs->shown.size(), 1u);
    }
}

TEST_F (PresetBrowserFixture, DropsThatMustChangeNothing)
{
    auto& b = browser();
    auto pads = user.getChildFile ("Pads"), soft = pads.getChildFile ("Soft");

    // A folder into its own sub-folder.
    item (*b.userTree, soft)->moveOrCopyFiles ({ pads.getFullPathName() }, false);
    EXPECT_EQ (shown().joinIntoString ("\n"), "alert Error: Move or Copy File failed. Check your file permissions and try again.");
    EXPECT_TRUE (soft.isDirectory());
    EXPECT_FALSE (soft.getChildFile ("Pads").exists());

    // A file over a folder of its name.
    auto named = user.getChildFile ("Soft");
    named.replaceWithText ("x");
    dialogs->shown.clear();
    // A plain file named Soft dropped into Pads, where a folder Soft exists, shows one dialog and
    // leaves both the folder and the file where they were.
    item (*b.userTree, pads)->moveOrCopyFiles ({ named.getFullPathName() }, false);
    EXPECT_EQ (dialogs->shown.size(), 1u);
    EXPECT_TRUE (soft.isDirectory());
    EXPECT_TRUE (named.existsAsFile());

    // The factory tree takes no drops.
    auto sub = preset (pads, "Sub");
    auto* basses = item (*b.factoryTree, folders.factoryBasses);
    // The factory item declines the drag, and even a direct move call leaves the preset in place.
    EXPECT_FALSE (basses->isInterestedInFileDrag ({ sub.getFullPathName() }));
    basses->moveOrCopyFiles ({ sub.getFullPathName() }, false);
    EXPECT_TRUE (sub.existsAsFile());
}

TEST_F (PresetBrowserFixture, ChangePathReRootsTheUserTreeOnly)
{
    test::TempFolder other;
    other.folder.getChildFile ("Mine").createDirectory();
    auto& b = browser();
    select (*b.userTree, user);

    // Cancelled: nothing changes.
    EXPECT_TRUE (b.chooseUserPresetsFolder (b.userTree.get()));
    ASSERT_EQ (dialogs->shown.size(), 1u);
    EXPECT_EQ (dialogs->shown[0].kind + " " + dialogs->shown[0].title, "folder Choose a user presets folder...");
    EXPECT_EQ (dialogs->shown[0].start, user);
    EXPECT_EQ (GlobalSettings::userPresetsPath, user);

    dialogs->files = { other.folder };
    // With a folder queued, the setting and ContentFolders both follow it, the user tree is
    // rebuilt on the new root and the factory tree keeps its folders.
    EXPECT_TRUE (b.chooseUserPresetsFolder (b.userTree.get()));
    EXPECT_EQ (GlobalSettings::userPresetsPath, other.folder);
    EXPECT_EQ (ContentFolders::getUserPresetsFolder(), other.folder);
    EXPECT_TRUE (pumpUntil ([&] { return b.userTree->findItem (other.folder.getChildFile ("Mine")) != nullptr; }));
    EXPECT_EQ (b.userTree->findItem (user.getChildFile ("Pads")), nullptr);
    EXPECT_NE (item (*b.factoryTree, folders.factoryBasses), nullptr);

    // The factory tree has no path to change, so the call returns false.
    EXPECT_FALSE (b.chooseUserPresetsFolder (b.factoryTree.get()));
}

TEST_F (PresetBrowserFixture, AUserFolderInsideOrAroundTheFactoryPresetsIsTakenAndNeitherRootCanBeDeleted)
{
    test::TempFolder temp;
    const auto content = folders.factory.getParentDirectory();
    const auto link = temp.folder.getChildFile ("content link");
    // The link points at the folder holding the factory presets, so the factory folders can also
    // be reached through the link's path.
    ASSERT_TRUE (content.createSymbolicLink (link, false));
    struct Case
    {
        const char* name;
        juce::File chosen;
        bool inFactoryTree;   // where Delete is pressed
        juce::File folder;    // on which folder
    };
    // Each case re-roots the user tree, then presses Delete on a folder that is a root in one of
    // the trees: Basses as the user root, the factory folder as the user root, and the factory
    // folder as the factory root seen from a user tree around it, directly or through the link.
    const Case cases[] = {
        { "inside the factory presets", folders.factoryBasses, true, folders.factoryBasses },
        { "the factory presets themselves", folders.factory, false, folders.factory },
        { "around them", content, false, folders.factory },
        { "around them through a link", link, false, link.getChildFile (folders.factory.getFileName()) },
    };

    auto& b = browser();
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dialogs->files = { c.chosen };
        b.userTree->folderMenuChosen (MFileTreeComponent::changePathId);
        // The chosen folder is taken as it is, even inside or around the factory presets.
        EXPECT_EQ (GlobalSettings::userPresetsPath, c.chosen);

        auto& tree = c.inFactoryTree ? *b.factoryTree : *b.userTree;
        select (tree, c.folder);
        dialogs->shown.clear();
        dialogs->answers = { true };
        tree.grabKeyboardFocus();
        window->pressKey (juce::KeyPress (juce::KeyPress::deleteKey));
        EXPECT_EQ (shown().joinIntoString ("\n"), "alert Not Permitted: Deleting the root folder is not permitted.");
        // No case may remove anything from the factory presets.
        EXPECT_TRUE (folders.factoryBasses.isDirectory());
    }

    // Around the factory presets both trees show the factory folders. A
    // factory folder belongs to the factory tree, the nearer one: refreshing
    // it there keeps it selected there, and one deleted there goes from both.
    dialogs->files = { content };
    b.userTree->folderMenuChosen (MFileTreeComponent::changePathId);
    // With the user root around the factory folder, Basses appears in the user tree too.
    ASSERT_NE (item (*b.userTree, folders.factoryBasses), nullptr);
    select (*b.factoryTree, folders.factoryBasses);
    // Refreshing Basses in the factory tree keeps it selected there and leaves the user tree
    // without a selection.
    b.factoryTree->folderMenuChosen (MFileTreeComponent::refreshId);
    EXPECT_EQ (b.factoryTree->getSelectedFile(), folders.factoryBasses);
    EXPECT_EQ (b.userTree->getNumSelectedFiles(), 0);

    dialogs->shown.clear();
    dialogs->answers = { true };
    // Deleting through the factory tree removes the folder from disk, selects the factory root,
    // and both trees drop the item once their rescans run.
    b.deleteFolder (b.factoryTree.get());
    EXPECT_FALSE (folders.factoryBasses.exists());
    EXPECT_EQ (b.factoryTree->getSelectedFile(), folders.factory);
    EXPECT_TRUE (pumpUntil ([&] { return b.factoryTree->findItem (folders.factoryBasses) == nullptr
                                      && b.userTree->findItem (folders.factoryBasses) == nullptr; }));
}

TEST_F (PresetBrowserFixture, AFolderLinkedBackToOneAboveItIsListedButNotOpened)
{
    // As a user presets folder chosen high up may well hold.
    const auto back = user.getChildFile ("Pads/Back");
    // Pads/Back is a link back to the user root, so following it would never end.
    ASSERT_TRUE (user.createSymbolicLink (back, false));
    auto& b = browser();
    b.fileDoubleClicked (user);
    // Double-clicking the root rescans the user tree, which then lists the link's item.
    ASSERT_NE (item (*b.userTree, back), nullptr);

    // The folders below the link are not searched, so nothing is found there.
    b.userTree->setSelectedFile (back.getChildFile ("Leads"));
    EXPECT_EQ (b.userTree->getNumSelectedFiles(), 0);
    // Back is a row with no children beneath it.
    EXPECT_EQ (treeRows (*b.userTree).joinIntoString ("|"), "/|Leads|Pads|Pads/Back|Pads/Soft");
}

TEST_F (PresetBrowserFixture, SnapshotOfTheBrowserInTheEditor)
{
    auto pads = user.getChildFile ("Pads");
    for (auto* name : { "Air", "Glass Choir", "Slow Strings", "Wide" })
        preset (pads, name);
    auto& b = browser();
    select (*b.userTree, pads);
    // In name order row 1 is Glass Choir; loading it makes that row the current preset's.
    b.presetTableModel->loadRow (1);
    b.update();
    // The browser fades in, so the picture is taken only once its alpha has reached 1.
    ASSERT_TRUE (pumpUntil ([&] { return b.getAlpha() == 1.0f; }));

    const auto image = paintComponent (*editor);
    // Saves the painted editor under the name "preset-browser".
    saveSnapshot (image, "preset-browser");
    // The table's rows alternate between the two light greys over the
    // browser's background; the current preset's row is highlighted.
    const auto tableTop = main().editorComponent->getY() + 40;
    // With 20-pixel rows starting 40 pixels into the browser, the samples at +5, +25 and +45 fall
    // in rows 0, 1 and 2, row 1 being the loaded preset's; neighbouring samples must differ by
    // more than a tolerance of 1.
    EXPECT_FALSE (coloursNear (image.getPixelAt (700, tableTop + 5), image.getPixelAt (700, tableTop + 25), 1));
    EXPECT_FALSE (coloursNear (image.getPixelAt (700, tableTop + 45), image.getPixelAt (700, tableTop + 5), 1));
}
}
