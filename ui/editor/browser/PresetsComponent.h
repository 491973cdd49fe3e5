#pragma once

#include "ui/editor/EngineBase.h"

#include <memory>

namespace talvora
{
class MFileTreeComponent;
class MTableListBox;
class MTableListBoxModel;

/** The preset browser, shown over the whole section area: the read-only
    factory presets folder tree above the user presets folder tree on the
    left, and the presets of the current preset folder in a table on the
    right. Selecting a folder makes it the engine's current preset folder;
    the browser also deletes presets and folders, makes new folders, takes
    dropped files into a folder and lets the user pick another user presets
    folder, which may lie anywhere, inside or around the factory presets too.
    Neither root is ever deleted. Message thread only. */
class PresetsComponent : public juce::Component,
                         public EngineBase,
                         public juce::FileBrowserListener,
                         public juce::DragAndDropContainer,
                         public juce::Button::Listener
{
public:
    static constexpr juce::uint32 backgroundColour = 0xe3d1d1d1;

    PresetsComponent();
    ~PresetsComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // EngineBase
    void attach() override;
    void update() override;

    // FileBrowserListener: only double clicks matter
    void selectionChanged() override {}
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override {}

    void buttonClicked (juce::Button*) override;

    /** Asks, then deletes the presets of the table's selected rows. */
    void deleteSelectedPresets();
    /** A folder of the tree was selected: it becomes the current preset folder. */
    void treeSelectionChanged (MFileTreeComponent* tree);
    /** Asks, then deletes the tree's selected folder with its content. */
    void deleteFolder (MFileTreeComponent* tree);
    /** Makes an "untitled folder" (numbered when taken) in the tree's selected folder. */
    bool newFolder (MFileTreeComponent* tree);
    /** Lets the user choose another user presets folder; false for the factory tree. */
    bool chooseUserPresetsFolder (MFileTreeComponent* tree);
    /** Selects the row of the current preset, when it is listed. */
    void selectCurrentPresetRow();

    /** The section area fades the browser in and out with it. */
    juce::ComponentAnimator animator;
    std::unique_ptr<MFileTreeComponent> factoryTree, userTree;
    std::unique_ptr<MTableListBoxModel> presetTableModel;
    std::unique_ptr<MTableListBox> presetTable;
    std::unique_ptr<juce::ImageButton> closeButton;

private:
    /** The folder at the top of the tree. */
    juce::File getRoot (const MFileTreeComponent* tree) const;
    /** The tree in which the file lies nearest to the root (the inner one
        when one root lies inside the other); null when it is in neither. */
    MFileTreeComponent* treeShowing (const juce::File& file) const;
    void refreshTable();
    void updateHeader();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsComponent)
};
}
