/*
 * Lays out and drives the preset browser: a read-only factory folder tree above a user folder tree
 * on the left, the preset table on the right and a close button. The trees exist only after
 * attach, built from the engine's folder lists. A tree selection or double click sets the engine's
 * preset folder and refreshes the table, and only one tree keeps a selection at a time. The trees
 * and the table model call back in to delete presets or folders, make a folder or choose the user
 * presets folder. Work confirmed through DialogService runs later, guarded by SafePointers.
 */
#include "ui/editor/browser/PresetsComponent.h"

#include "engine/persistence/ContentFolders.h"
#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "platform/DialogService.h"
#include "platform/PlainFile.h"
#include "ui/editor/EditorComponent.h"
#include "ui/editor/HeaderComponent.h"
#include "ui/editor/browser/MFileTreeComponent.h"
#include "ui/editor/browser/MTableListBox.h"
#include "ui/editor/MainComponent.h"

#include "BinaryData.h"

#include <cstdio>

namespace talvora
{
namespace
{
bool isInside (const juce::File& file, const juce::File& folder)
{
    // The folder itself counts as inside, so a root is inside itself.
    return file == folder || file.isAChildOf (folder);
}

/** True when deleting the folder would take a presets root with it: it is one
    of the two roots or holds one. The user presets folder can be chosen
    anywhere, inside the factory presets, around them or through a link, so
    the folders are compared where they really are. */
bool holdsAPresetsRoot (const juce::File& folder)
{
    // Both sides are resolved before comparing, so a link to a root, or a root reached through a
    // link, still matches.
    const auto real = resolvedFile (folder);
    for (const auto& root : { ContentFolders::getFactoryPresetsFolder(), ContentFolders::getUserPresetsFolder() })
        if (isInside (resolvedFile (root), real))
            return true;
    return false;
}
}

PresetsComponent::PresetsComponent()
{
    const auto closeBox = juce::ImageCache::getFromMemory (BinaryData::closebox_png, BinaryData::closebox_pngSize);
    closeButton = std::make_unique<juce::ImageButton> ("new button");
    closeButton->setImages (false, true, true,
                            closeBox, 1.0f, juce::Colours::transparentBlack,
                            closeBox, 1.0f, juce::Colours::transparentBlack,
                            closeBox, 1.0f, juce::Colours::transparentBlack);
    addAndMakeVisible (*closeButton);
    closeButton->addListener (this);

    presetTableModel = std::make_unique<MTableListBoxModel>();
    presetTable = std::make_unique<MTableListBox>();
    presetTable->setModel (presetTableModel.get());
    addAndMakeVisible (*presetTable);

    presetTable->setMultipleSelectionEnabled (true);
    presetTable->setRowHeight (20);
    constexpr int columnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                              | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu
                              | juce::TableHeaderComponent::sortable | juce::TableHeaderComponent::sortedForwards;
    auto& header = presetTable->getHeader();
    header.addColumn ("Filename", MTableListBoxModel::filenameColumn, 235, 100, 700, columnFlags);
    header.addColumn ("Modified", MTableListBoxModel::modifiedColumn, 235, 100, 700, columnFlags);
    // A header height of zero hides the header, while the columns still set the cell ids and
    // widths.
    presetTable->setHeaderHeight (0);

    setSize (600, 400);
}

PresetsComponent::~PresetsComponent()
{
    animator.cancelAllAnimations (false);
    if (factoryTree != nullptr)
        factoryTree->removeListener (this);
    if (userTree != nullptr)
        userTree->removeListener (this);
    factoryTree.reset();
    userTree.reset();
    // The table is destroyed before the model it points to.
    presetTable.reset();
    presetTableModel.reset();
    closeButton.reset();
}

void PresetsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void PresetsComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // A 40-pixel band at the top holds the close button, and below it the left half is split 65 to
    // 35 between the trees. With a height of 440, the factory tree gets 260 pixels and the user
    // tree gets 140, starting at y 300.
    const int factoryHeight = (int) ((h - 40) * 0.65);
    closeButton->setBounds (10, 10, 20, 20);
    if (factoryTree != nullptr)
        factoryTree->setBounds (0, 40, w / 2, factoryHeight);
    if (userTree != nullptr)
        userTree->setBounds (0, 40 + factoryHeight, w / 2, (int) ((h - 40) * 0.35));
    presetTable->setBounds (w / 2, 40, w / 2, h - 40);
}

//==============================================================================
void PresetsComponent::attach()
{
    EngineBase::attach();
    if (engine == nullptr)
        return;

    auto makeTree = [this] (juce::DirectoryContentsList& list, bool readOnly)
    {
        auto tree = std::make_unique<MFileTreeComponent> (list);
        addAndMakeVisible (*tree);
        tree->addListener (this);
        tree->readOnly = readOnly;
        return tree;
    };
    // Each tree is made once, and only when the engine has its list; a later attach keeps the
    // trees already made.
    if (factoryTree == nullptr && engine->factoryFolderList != nullptr)
        factoryTree = makeTree (*engine->factoryFolderList, true);
    if (userTree == nullptr && engine->userFolderList != nullptr)
        userTree = makeTree (*engine->userFolderList, false);

    // The model gets its owner and engine before it attaches, so its first row lookups see the
    // engine's list.
    presetTableModel->owner = this;
    presetTableModel->engine = engine;
    presetTableModel->attach();
    // Trees made here get their bounds only from this layout pass.
    resized();
}

void PresetsComponent::update()
{
    if (engine == nullptr)
        return;

    const bool nothingSelected = (factoryTree == nullptr || factoryTree->getNumSelectedFiles() == 0)
                              && (userTree == nullptr || userTree->getNumSelectedFiles() == 0);
    // Only when neither tree has a selection is the preset list's folder shown: the factory root
    // when the path is empty, otherwise whichever tree holds the path. A path under neither root
    // selects nothing.
    if (nothingSelected)
    {
        const auto path = engine->presets.getFolderPath();
        if (path.isEmpty())
        {
            if (factoryTree != nullptr)
                factoryTree->setSelectedFile (ContentFolders::getFactoryPresetsFolder());
        }
        else if (auto* tree = treeShowing (juce::File (path)))
            tree->setSelectedFile (juce::File (path));
    }

    const auto path = engine->presets.getFolderPath();
    if (path.isNotEmpty())
        engine->setPresetFolder (juce::File (path));
    refreshTable();
}

void PresetsComponent::refreshTable()
{
    presetTable->updateContent();
    presetTable->repaint();
    selectCurrentPresetRow();
}

void PresetsComponent::selectCurrentPresetRow()
{
    presetTable->deselectAllRows();
    if (engine == nullptr)
        return;
    const auto current = engine->getCurrentPresetPath();
    const auto& files = engine->presets.getFiles();
    // Rows are matched by full path text. The first match is selected and scrolled into view; with
    // no match the table is left without a selection.
    for (int i = 0; i < files.size(); ++i)
        if (files.getReference (i).getFullPathName() == current)
        {
            presetTable->selectRow (i);
            presetTable->scrollToEnsureRowIsOnscreen (i);
            return;
        }
}

void PresetsComponent::updateHeader()
{
    if (auto* area = getParentComponent())
        if (auto* main = dynamic_cast<MainComponent*> (area->getParentComponent()))
            main->headerComponent->update();
}

juce::File PresetsComponent::getRoot (const MFileTreeComponent* tree) const
{
    return tree != nullptr && tree->readOnly ? ContentFolders::getFactoryPresetsFolder()
                                             : ContentFolders::getUserPresetsFolder();
}

MFileTreeComponent* PresetsComponent::treeShowing (const juce::File& file) const
{
    const auto factory = ContentFolders::getFactoryPresetsFolder(), user = ContentFolders::getUserPresetsFolder();
    const bool inFactory = isInside (file, factory), inUser = isInside (file, user);
    // With one root inside the other, the file lies in both and goes to the tree of the inner
    // root. For example, with the factory folder inside the user folder, a factory preset folder
    // is shown by the factory tree.
    if (inFactory && inUser)
        return factory.isAChildOf (user) ? factoryTree.get() : userTree.get();
    return inFactory ? factoryTree.get() : inUser ? userTree.get() : nullptr;
}

//==============================================================================
void PresetsComponent::fileDoubleClicked (const juce::File& clicked)
{
    // The folder is taken by value first: the file handed in may belong to a
    // tree item, and scanning the trees anew below deletes every item.
    const juce::File file (clicked);
    if (engine == nullptr || file == juce::File())
        return;

    auto* tree = treeShowing (file);
    // A folder under neither root falls back to the factory tree.
    if (tree == nullptr)
        tree = factoryTree.get();
    // The whole side is scanned anew: the folder lists of the opened items
    // below the root are the items' own, and may not show a new folder yet.
    // When one root lies inside the other, the other tree shows the folder
    // too, and is scanned anew as well.
    for (auto* side : { factoryTree.get(), userTree.get() })
    {
        // The tree that shows the folder is always rescanned; the other tree only when the folder
        // also lies under its root.
        if (side == nullptr || (side != tree && ! isInside (file, getRoot (side))))
            continue;
        // The engine's list is refreshed before the tree, which builds its items from that list.
        if (auto* list = side == factoryTree.get() ? engine->factoryFolderList.get() : engine->userFolderList.get())
            list->refresh();
        side->refresh();
    }
    if (tree != nullptr)
        tree->setSelectedFile (file);

    engine->setPresetFolder (file);
    refreshTable();
}

void PresetsComponent::treeSelectionChanged (MFileTreeComponent* tree)
{
    if (engine == nullptr || tree == nullptr)
        return;
    // Clearing the other tree keeps at most one selection across both, which update relies on to
    // tell whether anything is selected.
    if (auto* other = tree == factoryTree.get() ? userTree.get() : factoryTree.get())
        other->deselectAllFiles();

    const auto folder = tree->getSelectedFile (0);
    // An empty selection loads nothing and leaves the table as it is.
    if (folder == juce::File())
        return;
    engine->setPresetFolder (folder);
    refreshTable();
    updateHeader();
}

void PresetsComponent::buttonClicked (juce::Button* button)
{
    // The close button hides the browser through the EditorComponent that is its parent.
    if (button == closeButton.get())
        if (auto* area = dynamic_cast<EditorComponent*> (getParentComponent()))
            area->showPresets (false);
}

//==============================================================================
void PresetsComponent::deleteSelectedPresets()
{
    if (engine == nullptr)
        return;
    const auto rows = presetTable->getSelectedRows();
    if (rows.isEmpty())
        return;

    // The files are taken now: the list may be rescanned while the question is open.
    juce::Array<juce::File> files;
    juce::StringArray names;
    // Rows whose file cannot be found are skipped; when none are left, no question is asked.
    for (int i = 0; i < rows.size(); ++i)
    {
        const auto file = engine->presets.getFile (rows[i]);
        if (file == juce::File())
            continue;
        files.add (file);
        names.add (file.getFileName());
    }
    if (files.isEmpty())
        return;

    const bool one = files.size() == 1;
    const juce::String title = one ? "Delete File" : "Delete Files";
    const juce::String question = one ? "Are you sure you want to permanently erase this item?"
                                      : "Are you sure you want to permanently erase these items?";

    juce::Component::SafePointer<PresetsComponent> safe (this);
    DialogService::get().askQuestion (this, title, names.joinIntoString (", ") + "\n\n" + question, "Delete", "Cancel",
                                      [safe, files] (bool confirmed)
    {
        if (confirmed)
            for (auto& file : files)
                if (file.exists() && ! file.deleteFile())
                {
                    DialogService::get().showAlert (safe, "Error", "Delete Files failed. Check your file permissions and try again.",
                                                    {}, DialogService::Icon::none);
                    break;
                }
        // Runs whether or not the deletion was confirmed, as long as the browser still exists.
        if (safe != nullptr)
            safe->update();
    }, DialogService::Icon::warning);
}

void PresetsComponent::deleteFolder (MFileTreeComponent* tree)
{
    if (tree == nullptr)
        return;
    const auto folder = tree->getSelectedFile (0);
    const auto root = getRoot (tree);
    if (folder == juce::File())
        return;
    // The roots are checked before the tree's own root, so a root, or any folder that holds one,
    // is refused with an alert in either tree.
    if (holdsAPresetsRoot (folder))
    {
        DialogService::get().showAlert (this, "Not Permitted", "Deleting the root folder is not permitted.", {},
                                        DialogService::Icon::none);
        return;
    }
    // A folder outside the tree's root is dropped without a message.
    if (! folder.isAChildOf (root))
        return;

    juce::Component::SafePointer<MFileTreeComponent> safeTree (tree);
    DialogService::get().askQuestion (this, "Delete Folder",
                                      folder.getFileName() + "\n\n" + "Are you sure you want to permanently erase this folder?",
                                      "Delete", "Cancel", [safeTree, folder, root] (bool confirmed)
    {
        if (! confirmed)
            return;
        // Links inside are removed, never followed: only this folder's own content goes.
        if (folder.deleteRecursively (false))
        {
            if (safeTree != nullptr)
                safeTree->deselectAllFiles();
        }
        else
        {
            DialogService::get().showAlert (safeTree, "Error", "Delete Folder failed.", {}, DialogService::Icon::none);
        }
        // The double-click message reaches this component's fileDoubleClicked, which rescans the
        // side and shows the root's presets. This also happens when the deletion failed.
        if (safeTree != nullptr)
            safeTree->sendDoubleClickMessage (root);
        if (safeTree != nullptr)
            safeTree->setSelectedFile (root);
    }, DialogService::Icon::warning);
}

bool PresetsComponent::newFolder (MFileTreeComponent* tree)
{
    if (tree == nullptr || tree->readOnly)
        return false;
    const auto folder = tree->getSelectedFile (0);
    const auto root = getRoot (tree);
    // The selected folder must be the tree's root or lie below it.
    if (folder == juce::File() || ! isInside (folder, root))
        return false;

    auto target = folder.getChildFile ("untitled folder");
    // When the name is taken, getUnusedFile picks another. If that one exists as well, or the
    // folder cannot be made, nothing is created and false is returned.
    if (target.exists())
        target = getUnusedFile (target);
    if (target.exists() || target.createDirectory().failed())
        return false;

    // Through fileDoubleClicked, the tree is rescanned, the new folder is selected and it becomes
    // the engine's preset folder.
    tree->sendDoubleClickMessage (target);
    return true;
}

bool PresetsComponent::chooseUserPresetsFolder (MFileTreeComponent* tree)
{
    if (tree == nullptr || tree != userTree.get())
        return false;

    juce::Component::SafePointer<PresetsComponent> safe (this);
    DialogService::get().chooseFolder (this, "Choose a user presets folder...", ContentFolders::getUserPresetsFolder(),
                                       [safe] (juce::File chosen)
    {
        // A cancelled dialog gives a default File, and nothing changes.
        if (chosen == juce::File() || safe == nullptr || safe->engine == nullptr)
            return;
        std::printf ("chosenFolder = %s\n", chosen.getFullPathName().toRawUTF8());
        GlobalSettings::userPresetsPath = chosen;
        // The engine's user list is pointed at the folder the settings now give, and then the user
        // tree is rebuilt from it.
        if (auto* list = safe->engine->userFolderList.get())
            list->setDirectory (ContentFolders::getUserPresetsFolder(), true, false);
        if (safe->userTree != nullptr)
            safe->userTree->refresh();
    });
    // True only means the dialog was shown; the choice arrives later.
    return true;
}
}
