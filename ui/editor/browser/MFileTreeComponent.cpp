/*
 * Shows a folder tree over JUCE's DirectoryContentsList: each FileListTreeItem for an open folder
 * owns a contents list (the root borrows the component's), listens to its change messages and
 * rebuilds its children only when the listing differs from them. A remembered wantedSelection is
 * reselected after rebuilds without telling the preset browser again. Files dropped onto a folder
 * run as a DropJob, one path at a time, stopping for an overwrite question and resuming from its
 * answer. The component adds a folder menu whose actions go to the enclosing PresetsComponent and
 * an inline rename through a modal text editor.
 */
#include "ui/editor/browser/MFileTreeComponent.h"

#include "platform/AtomicFileWriter.h"
#include "platform/DialogService.h"
#include "platform/PlainFile.h"
#include "ui/editor/HeaderComponent.h"
#include "ui/editor/browser/PresetsComponent.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace talvora
{
namespace
{
const char* const moveOrCopyFailed = "Move or Copy File failed. Check your file permissions and try again.";

// True for the folder itself as well as anything below it, so moving a folder onto itself is also
// caught.
bool isInside (const juce::File& file, const juce::File& folder)
{
    return file == folder || file.isAChildOf (folder);
}

/** A dropped set of files on its way into one folder. Each file whose name
    is already taken there is only replaced after the user agreed, so the
    files go one after the other, the next after the answer. */
struct DropJob
{
    // Becomes null when the tree is deleted, so a drop resumed after a question does not touch a
    // deleted tree.
    juce::Component::SafePointer<MFileTreeComponent> tree;
    juce::File folder;
    juce::StringArray paths;
    bool copy = false;
    // Index of the next path to handle; shared by every continuation of the same drop.
    int next = 0;
};

/** Copies a file through a temporary file beside the destination, which
    replaces an older file there only once the whole copy has arrived. */
bool copyFile (const juce::File& source, const juce::File& destination)
{
    juce::FileInputStream in (source);
    if (! in.openedOk())
        return false;
    const auto size = in.getTotalLength();
    // The lambda succeeds only when every byte arrived: a 12-byte source of which 10 were written
    // gives false.
    return writeFileAtomically (destination, [&] (juce::OutputStream& out)
    {
        return out.writeFromInputStream (in, -1) == size;
    });
}

// Folders go through JUCE's copy or move; files are copied through copyFile or renamed. Any rename
// error other than EXDEV (another device) fails the move.
bool transfer (const juce::File& source, const juce::File& destination, bool copy)
{
    if (source.isDirectory())
        return copy ? source.copyDirectoryTo (destination) : source.moveFileTo (destination);
    if (copy)
        return copyFile (source, destination);

    // A rename replaces an older file at once; onto another disk the file is
    // copied whole first, and only then does the source go.
    if (std::rename (source.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) == 0)
        return true;
    return errno == EXDEV && copyFile (source, destination) && source.deleteFile();
}

// Works through the paths from job->next; next is advanced before a path is handled, so a run
// resumed after a question starts with the following path. Relative paths, vanished sources, a
// vanished target folder and a file already in that folder are skipped without a message.
void runDrop (std::shared_ptr<DropJob> job)
{
    while (job->next < job->paths.size())
    {
        const auto& path = job->paths[job->next++];
        if (! juce::File::isAbsolutePath (path))
            continue;
        const juce::File source (path);
        if (! source.exists() || ! job->folder.isDirectory())
            continue;
        const auto destination = job->folder.getChildFile (source.getFileName());
        if (destination == source)
            continue;   // already there

        // A folder never goes into itself, and nothing replaces a folder:
        // either would destroy what the user keeps there.
        const bool intoItself = source.isDirectory() && isInside (job->folder, source);
        // One alert ends the whole drop: the remaining paths are left where they are, and the
        // target folder is still made current below.
        if (intoItself || destination.isDirectory())
        {
            DialogService::get().showAlert (job->tree, "Error", moveOrCopyFailed, {}, DialogService::Icon::none);
            break;
        }

        // Holds the job through its shared pointer, so the job outlives this run while an
        // overwrite question is open. On failure, next jumps to the end so nothing after it is
        // tried.
        auto carryOut = [job, source, destination]
        {
            if (! transfer (source, destination, job->copy))
            {
                DialogService::get().showAlert (job->tree, "Error", moveOrCopyFailed, {}, DialogService::Icon::none);
                job->next = job->paths.size();
                return false;
            }
            std::printf ("move %s -> %s\n", source.getFullPathName().toRawUTF8(),
                         destination.getFullPathName().toRawUTF8());
            return true;
        };

        if (destination.exists())
        {
            // The question belongs to the tree; whether or not the file was replaced, the answer
            // resumes the drop with the next path. Returning here leaves the final step below to
            // the last run of the job.
            HeaderComponent::confirmOverwrite (job->tree, destination, [job, carryOut] (bool overwrite)
            {
                if (overwrite)
                    carryOut();
                runDrop (job);
            });
            return;
        }
        if (! carryOut())
            break;
    }

    // The folder the files went to becomes the current one.
    if (job->tree != nullptr)
        job->tree->sendDoubleClickMessage (job->folder);
}

//==============================================================================
/** The inline editor that renames a folder: Return takes the text, Escape,
    a loss of focus or a click elsewhere drops it. */
class RenameTreeItemCallback : public juce::ModalComponentManager::Callback,
                               private juce::TextEditor::Listener
{
public:
    // A click outside the editor while it is modal ends the rename with result 0, dropping the
    // text.
    class RenameEditor : public juce::TextEditor
    {
    public:
        void inputAttemptWhenModal() override { exitModalState (0); }
    };

    RenameTreeItemCallback (MFileTreeComponent& treeToUse, const juce::File& folderToRename)
        : tree (&treeToUse), folder (folderToRename)
    {
        editor.setMultiLine (false);
        editor.setPopupMenuEnabled (false);
        editor.setSelectAllWhenFocused (true);
        // The text is 60% of the row height: rows of 20 px give 12-point text.
        editor.setFont (juce::Font ((float) treeToUse.itemHeight * 0.6f));
        editor.setText (folder.getFileName(), false);
        editor.addListener (this);
    }

    ~RenameTreeItemCallback() override { editor.removeListener (this); }

    // Result 1 comes only from Return; 0 from Escape, a focus loss or an outside click. Empty text
    // or a deleted tree also ends without renaming.
    void modalStateFinished (int result) override
    {
        const auto text = editor.getText();
        if (result == 0 || text.isEmpty() || tree == nullptr)
            return;

        // Only a plain name in the same folder: no path, and nothing that
        // already exists there is replaced. A leading dot would hide the
        // folder, and every preset in it, from the browser's lists.
        if (text.containsAnyOf ("/\\") || text.startsWithChar ('.'))
            return;
        // Built in the same parent: renaming ".../Presets/Pads" to "Warm" targets
        // ".../Presets/Warm".
        const juce::File target (folder.getParentDirectory().getFullPathName()
                                 + juce::File::getSeparatorString() + text);
        if (target == folder || target.exists())
            return;
        // The renamed folder is sent as a double-click, as after a drop, so it becomes the current
        // folder.
        if (folder.moveFileTo (target))
            tree->sendDoubleClickMessage (target);
    }

    RenameEditor editor;

private:
    void textEditorReturnKeyPressed (juce::TextEditor&) override { editor.exitModalState (1); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { editor.exitModalState (0); }
    // Only while still modal, so a focus loss after the modal state already ended does not end it
    // a second time.
    void textEditorFocusLost (juce::TextEditor&) override
    {
        if (editor.isCurrentlyModal())
            editor.exitModalState (0);
    }

    juce::Component::SafePointer<MFileTreeComponent> tree;
    const juce::File folder;
};
}

//==============================================================================
FileListTreeItem::FileListTreeItem (MFileTreeComponent& treeToUse, juce::DirectoryContentsList* parentList,
                                    int indexInList, const juce::File& f, juce::TimeSliceThread& t)
    : file (f), tree (treeToUse), parentContentsList (parentList), indexInContentsList (indexInList),
      subContentsList (nullptr, false), thread (t)
{
    // Only items made from a parent list read the directory flag here; the root has no parent
    // list.
    juce::DirectoryContentsList::FileInfo info;
    if (parentList != nullptr && parentList->getFileInfo (indexInList, info))
        isDirectory = info.isDirectory;
}

FileListTreeItem::~FileListTreeItem()
{
    // The children go first, since each points at this item's sub-list as its parent list.
    clearSubItems();
    removeSubContentsList();
}

int FileListTreeItem::getItemHeight() const
{
    return tree.itemHeight;
}

void FileListTreeItem::removeSubContentsList()
{
    // The listener is removed before the list goes; the list is deleted only when this item owns
    // it.
    if (subContentsList != nullptr)
    {
        subContentsList->removeChangeListener (this);
        subContentsList.reset();
    }
}

// list must not be null; with owned true this item deletes it on replacement or destruction.
void FileListTreeItem::setSubContentsList (juce::DirectoryContentsList* list, bool owned)
{
    removeSubContentsList();
    subContentsList = juce::OptionalScopedPointer<juce::DirectoryContentsList> (list, owned);
    list->addChangeListener (this);
}

// Closing keeps the children; opening rebuilds them. The directory flag is read again from disk,
// since the folder may have changed since the item was made.
void FileListTreeItem::itemOpennessChanged (bool isNowOpen)
{
    if (! isNowOpen)
        return;

    clearSubItems();
    isDirectory = file.isDirectory();
    // A folder that repeats one of its ancestors is not expanded, which stops endless nesting
    // through a folder that leads back to itself.
    if (! isDirectory || repeatsAnAncestor())
        return;

    if (subContentsList == nullptr && parentContentsList != nullptr)
    {
        // The new list uses the parent list's filter, thread and file/folder flags, so subfolders
        // show the same kinds of entries; it scans on the thread and reports through
        // changeListenerCallback.
        auto* list = new juce::DirectoryContentsList (parentContentsList->getFilter(), thread);
        list->setDirectory (file, parentContentsList->isFindingDirectories(), parentContentsList->isFindingFiles());
        setSubContentsList (list, true);
    }
    rebuildItemsFromContentList();
}

// Compares by resolvedFile rather than by path, so two paths leading to the same folder count as
// one.
bool FileListTreeItem::repeatsAnAncestor() const
{
    const auto real = resolvedFile (file);
    for (auto* item = getParentItem(); item != nullptr; item = item->getParentItem())
        if (auto* folder = dynamic_cast<FileListTreeItem*> (item))
            if (resolvedFile (folder->file) == real)
                return true;
    return false;
}

// A closed item or one without a list should have no children; otherwise the children must hold
// the list's files in the same order.
bool FileListTreeItem::subItemsMatchList() const
{
    if (! isOpen() || subContentsList == nullptr)
        return getNumSubItems() == 0;
    const int count = subContentsList->getNumFiles();
    if (count != getNumSubItems())
        return false;
    for (int i = 0; i < count; ++i)
    {
        auto* item = dynamic_cast<FileListTreeItem*> (getSubItem (i));
        if (item == nullptr || item->file != subContentsList->getFile (i))
            return false;
    }
    return true;
}

void FileListTreeItem::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A list sends a change for every batch of its scan; items are only made
    // anew when what it lists differs from what is shown.
    if (! subItemsMatchList())
        rebuildItemsFromContentList();
}

// Each new child records this item's sub-list as its parent list and its index in it.
void FileListTreeItem::rebuildItemsFromContentList()
{
    clearSubItems();
    if (! isOpen() || subContentsList == nullptr)
        return;

    for (int i = 0; i < subContentsList->getNumFiles(); ++i)
        addSubItem (new FileListTreeItem (tree, subContentsList, i, subContentsList->getFile (i), thread));

    // The remembered selection is reselected only when nothing is selected and a file is
    // remembered.
    if (tree.getNumSelectedItems() > 0 || tree.wantedSelection == juce::File())
        return;
    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* item = dynamic_cast<FileListTreeItem*> (getSubItem (i)); item != nullptr && item->file == tree.wantedSelection)
        {
            // restoringSelection makes itemSelectionChanged skip the browser, so a rebuild does
            // not look like a new choice; the flag returns to false afterwards.
            const juce::ScopedValueSetter<bool> quiet (tree.restoringSelection, true);
            item->setSelected (true, true);
            break;
        }
}

void FileListTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    // The row is drawn with no icon and empty size and time texts; the index in the parent list is
    // passed as the row index.
    tree.getLookAndFeel().drawFileBrowserRow (g, width, height, file, file.getFileName(), nullptr, {}, {},
                                              isDirectory, isSelected(), indexInContentsList, tree);
}

// A listener may rebuild the tree, which deletes this item: the messages
// below carry copies of what they need and never touch the item afterwards.

void FileListTreeItem::itemClicked (const juce::MouseEvent& event)
{
    auto& owner = tree;
    const auto clicked = file;
    if (event.mods.isRightButtonDown())
        owner.showFolderMenu();
    else
        owner.sendMouseClickMessage (clicked, event);
}

void FileListTreeItem::itemDoubleClicked (const juce::MouseEvent& event)
{
    // The base class goes first; afterwards only copies are used.
    juce::TreeViewItem::itemDoubleClicked (event);
    auto& owner = tree;
    const auto clicked = file;
    owner.sendDoubleClickMessage (clicked);
}

// Deselection is ignored. The selected file becomes the one to restore after rebuilds, and the
// browser hears of it unless a rebuild is restoring it; the selection broadcast goes out in both
// cases.
void FileListTreeItem::itemSelectionChanged (bool isNowSelected)
{
    if (! isNowSelected)
        return;
    auto& owner = tree;
    owner.wantedSelection = file;
    if (! owner.restoringSelection)
        if (auto* browser = owner.getBrowser())
            browser->treeSelectionChanged (&owner);
    owner.sendSelectionChangeMessage();
}

// Every item gives the same description, the one stored on the tree.
juce::var FileListTreeItem::getDragSourceDescription()
{
    return tree.dragAndDropDescription;
}

bool FileListTreeItem::isInterestedInFileDrag (const juce::StringArray&)
{
    return ! tree.readOnly;
}

void FileListTreeItem::filesDropped (const juce::StringArray& paths, int)
{
    moveOrCopyFiles (paths);
}

bool FileListTreeItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    // Only descriptions that are arrays of paths are taken, and none in a read-only tree.
    return ! tree.readOnly && details.description.isArray();
}

void FileListTreeItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int)
{
    juce::StringArray paths;
    // Each array element is taken as a path string.
    if (auto* array = details.description.getArray())
        for (auto& path : *array)
            paths.add (path.toString());
    moveOrCopyFiles (paths);
}

void FileListTreeItem::moveOrCopyFiles (const juce::StringArray& paths)
{
    // Holding Alt while dropping copies instead of moving.
    moveOrCopyFiles (paths, juce::ModifierKeys::getCurrentModifiers().isAltDown());
}

void FileListTreeItem::moveOrCopyFiles (const juce::StringArray& paths, bool copy)
{
    if (tree.readOnly)
        return;
    auto job = std::make_shared<DropJob>();
    job->tree = &tree;
    // The target is this item's file; when it is not a folder, runDrop skips every path.
    job->folder = file;
    job->paths = paths;
    job->copy = copy;
    runDrop (job);
}

// Descends to the target: selects this item on an exact match, gives up when the target is not
// below it, and otherwise opens itself and searches its children.
bool FileListTreeItem::selectFile (const juce::File& target)
{
    if (file == target)
    {
        setSelected (true, true);
        std::printf ("sel %s\n", target.getFullPathName().toRawUTF8());
        return true;
    }
    if (! target.isAChildOf (file))
        return false;

    setOpen (true);
    // Polls up to 499 times, 10 ms apart, about 5 seconds at most, while the list is still
    // loading, sleeping on the calling thread. loading is read before the rebuild, so one full
    // pass still runs after the scan finishes.
    for (int attempt = 0; attempt < 499; ++attempt)
    {
        const bool loading = subContentsList != nullptr && subContentsList->isStillLoading();
        if (! subItemsMatchList())
            rebuildItemsFromContentList();
        for (int i = 0; i < getNumSubItems(); ++i)
            if (auto* item = dynamic_cast<FileListTreeItem*> (getSubItem (i)))
                if (item->selectFile (target))
                    return true;
        if (! loading)
            return false;
        juce::Thread::sleep (10);
    }
    return false;
}

//==============================================================================
MFileTreeComponent::MFileTreeComponent (juce::DirectoryContentsList& list)
    : DirectoryContentsDisplayComponent (list)
{
    // Folders start open and the root is shown; refresh builds the root item.
    setDefaultOpenness (true);
    setRootItemVisible (true);
    refresh();
}

MFileTreeComponent::~MFileTreeComponent()
{
    // The items go before the base class, since they listen to contents lists.
    deleteRootItem();
}

void MFileTreeComponent::refresh()
{
    deleteRootItem();
    // The root has no parent list, so its index is not used; it borrows the component's list
    // without owning it.
    auto* root = new FileListTreeItem (*this, nullptr, 0, directoryContentsList.getDirectory(),
                                       directoryContentsList.getTimeSliceThread());
    root->setSubContentsList (&directoryContentsList, false);
    setRootItem (root);
}

juce::File MFileTreeComponent::getSelectedFile (int index) const
{
    // An empty File when nothing is selected at that index.
    if (auto* item = dynamic_cast<const FileListTreeItem*> (getSelectedItem (index)))
        return item->file;
    return {};
}

void MFileTreeComponent::deselectAllFiles()
{
    // Cleared first, so a later rebuild does not reselect the old file.
    wantedSelection = juce::File();
    clearSelectedItems();
}

void MFileTreeComponent::scrollToTop()
{
    getViewport()->getVerticalScrollBar().setCurrentRangeStart (0);
}

void MFileTreeComponent::setSelectedFile (const juce::File& target)
{
    auto* root = dynamic_cast<FileListTreeItem*> (getRootItem());
    // A target that is not found clears the selection rather than keeping the old one.
    if (root == nullptr || ! root->selectFile (target))
        clearSelectedItems();
}

FileListTreeItem* MFileTreeComponent::findItem (const juce::File& target) const
{
    // Depth-first, the parent before its children; the first item with the file wins.
    // std::function lets the lambda call itself.
    std::function<FileListTreeItem* (juce::TreeViewItem*)> search = [&] (juce::TreeViewItem* item) -> FileListTreeItem*
    {
        if (auto* fileItem = dynamic_cast<FileListTreeItem*> (item); fileItem != nullptr && fileItem->file == target)
            return fileItem;
        for (int i = 0; item != nullptr && i < item->getNumSubItems(); ++i)
            if (auto* found = search (item->getSubItem (i)))
                return found;
        return nullptr;
    };
    return search (getRootItem());
}

bool MFileTreeComponent::keyPressed (const juce::KeyPress& key)
{
    // The tree view handles its keys first, such as the arrows; Delete and Backspace are taken
    // even when there is no browser.
    if (juce::TreeView::keyPressed (key))
        return true;
    if (key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey))
    {
        if (auto* browser = getBrowser())
            browser->deleteFolder (this);
        return true;
    }
    return false;
}

PresetsComponent* MFileTreeComponent::getBrowser() const
{
    // The browser is found only when it is the direct parent.
    return dynamic_cast<PresetsComponent*> (getParentComponent());
}

juce::Array<std::pair<int, juce::String>> MFileTreeComponent::getFolderMenuItems() const
{
    juce::Array<std::pair<int, juce::String>> items;
    // A read-only tree offers only Refresh; with the root selected, Change Path takes the place of
    // Rename and Delete.
    if (! readOnly)
    {
        items.add ({ newFolderId, "New Folder" });
        if (getSelectedItem (0) == getRootItem())
            items.add ({ changePathId, "Change Path" });
        else
        {
            items.add ({ renameFolderId, "Rename Folder" });
            items.add ({ deleteFolderId, "Delete Folder" });
        }
    }
    items.add ({ refreshId, "Refresh" });
    return items;
}

void MFileTreeComponent::showFolderMenu()
{
    juce::PopupMenu menu;
    // Uses the current default look-and-feel, which is the shared MLookAndFeel while an editor
    // holds SharedLookAndFeel.
    menu.setLookAndFeel (&juce::LookAndFeel::getDefaultLookAndFeel());
    for (auto& [id, text] : getFolderMenuItems())
        menu.addItem (id, text);

    juce::Component::SafePointer<MFileTreeComponent> safe (this);
    // The choice arrives later; a tree deleted meanwhile is skipped, and a dismissed menu gives id
    // 0, which the switch ignores.
    menu.showMenuAsync (juce::PopupMenu::Options(), [safe] (int id)
    {
        if (safe != nullptr)
            safe->folderMenuChosen (id);
    });
}

void MFileTreeComponent::folderMenuChosen (int id)
{
    auto* browser = getBrowser();
    if (browser == nullptr)
        return;

    switch (id)
    {
        case newFolderId:    browser->newFolder (this); break;
        case deleteFolderId: browser->deleteFolder (this); break;
        case changePathId:   browser->chooseUserPresetsFolder (this); break;
        case refreshId:
            // Sends the selected folder as a double-click again; with nothing selected, nothing
            // happens.
            if (getNumSelectedFiles() > 0)
                sendDoubleClickMessage (getSelectedFile (0));
            break;
        case renameFolderId: startRename(); break;
        default: break;
    }
}

void MFileTreeComponent::startRename()
{
    auto* item = dynamic_cast<FileListTreeItem*> (getSelectedItem (0));
    if (item == nullptr || readOnly)
        return;

    auto area = item->getItemPosition (true);
    // The editor starts 28 px in, past the row's icon, with its width kept at 0 or more: a 200 px
    // row gives a 172 px editor.
    area = area.withX (area.getX() + 28).withWidth (juce::jmax (0, area.getWidth() - 28))
               .withHeight (item->getItemHeight());

    // The callback owns the editor; the modal manager deletes the callback after
    // modalStateFinished, and the editor leaves the tree with it.
    auto* callback = new RenameTreeItemCallback (*this, item->file);
    addAndMakeVisible (callback->editor);
    callback->editor.setBounds (area);
    callback->editor.enterModalState (true, callback, false);
}
}
