#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace talvora
{
class PresetsComponent;
class MFileTreeComponent;

/** One folder of a preset folder tree. An opened folder lists its own
    sub-folders through a directory list of its own, scanned on the lists'
    thread; the tree's root item shows the tree's list. Dropped files and
    preset-table rows are moved (copied with Alt held) into the item's folder. */
class FileListTreeItem : public juce::TreeViewItem,
                         private juce::ChangeListener
{
public:
    FileListTreeItem (MFileTreeComponent& tree, juce::DirectoryContentsList* parentList, int indexInList,
                      const juce::File& file, juce::TimeSliceThread& thread);
    ~FileListTreeItem() override;

    bool mightContainSubItems() override { return isDirectory; }
    juce::String getUniqueName() const override { return file.getFullPathName(); }
    juce::String getTooltip() override { return file.getFullPathName(); }
    int getItemHeight() const override;
    void itemOpennessChanged (bool isNowOpen) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemClicked (const juce::MouseEvent&) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& paths, int insertIndex) override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override;
    juce::String getAccessibilityName() override { return file.getFileName(); }

    /** The list this item shows below itself; not owned when it is the tree's. */
    void setSubContentsList (juce::DirectoryContentsList* list, bool owned);

    /** Selects the item of target when it is this item or lies below it,
        opening folders on the way and waiting for their scans (10 ms at a
        time, at most 499 times). False when target is not found. */
    bool selectFile (const juce::File& target);

    /** Moves the files into this item's folder, or copies them when Alt is held. */
    void moveOrCopyFiles (const juce::StringArray& paths);
    void moveOrCopyFiles (const juce::StringArray& paths, bool copy);

    const juce::File file;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    /** Builds the sub-items from the sub-contents list anew. */
    void rebuildItemsFromContentList();
    /** True when the folder is one of the folders above it, reached again
        through a link: listing it would open the same folders for ever. */
    bool repeatsAnAncestor() const;
    /** True when the sub-items show exactly the files of the list. */
    bool subItemsMatchList() const;
    void removeSubContentsList();

    MFileTreeComponent& tree;
    juce::DirectoryContentsList* parentContentsList;
    int indexInContentsList;
    juce::OptionalScopedPointer<juce::DirectoryContentsList> subContentsList;
    bool isDirectory = true;
    juce::TimeSliceThread& thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileListTreeItem)
};

/** A tree of the folders below one of the engine's folder lists, with the
    list's folder as its visible root and every folder open. It tells its
    browser (its parent) of selections, asks it to delete the selected folder
    on Delete or Backspace and offers a folder menu on a right click. A
    read-only tree takes no drops and its menu only refreshes. */
class MFileTreeComponent : public juce::TreeView,
                           public juce::DirectoryContentsDisplayComponent
{
public:
    enum MenuId { newFolderId = 1, deleteFolderId = 2, changePathId = 3, refreshId = 4, renameFolderId = 5 };

    explicit MFileTreeComponent (juce::DirectoryContentsList& list);
    ~MFileTreeComponent() override;

    /** Builds the tree anew from its list's folder. */
    void refresh();

    int getNumSelectedFiles() const override { return getNumSelectedItems(); }
    juce::File getSelectedFile (int index = 0) const override;
    void deselectAllFiles() override;
    void scrollToTop() override;
    void setSelectedFile (const juce::File& target) override;

    bool keyPressed (const juce::KeyPress&) override;

    /** The folder menu's entries for the selected item, as (id, text). */
    juce::Array<std::pair<int, juce::String>> getFolderMenuItems() const;
    /** Shows the folder menu for the selected item. */
    void showFolderMenu();
    /** Carries out a folder menu choice (0: dismissed). */
    void folderMenuChosen (int id);
    /** Opens the rename editor over the first selected item. */
    void startRename();

    PresetsComponent* getBrowser() const;
    /** The item of the file, when it is shown. */
    FileListTreeItem* findItem (const juce::File& file) const;

    bool readOnly = false;
    juce::String dragAndDropDescription;
    int itemHeight = 20;

private:
    friend class FileListTreeItem;

    /** The folder last selected in this tree. When a rescan rebuilds the
        items, it is selected again (quietly, the browser already shows it). */
    juce::File wantedSelection;
    bool restoringSelection = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MFileTreeComponent)
};
}
