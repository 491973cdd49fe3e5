#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
class PresetsComponent;

/** The preset browser's table of preset files. The browser sets it up. */
class MTableListBox : public juce::TableListBox
{
public:
    MTableListBox() : juce::TableListBox ("TableListBox", nullptr) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MTableListBox)
};

/** The rows of the preset table: row i is entry i of the engine's preset
    list. A double click or Return loads the row's preset, the Delete key and
    the right-click menu delete the selected presets, and dragging rows hands
    their paths to the folder trees. The browser is its owner; it reacts to
    no engine broadcast. */
class MTableListBoxModel : public juce::TableListBoxModel,
                           public EngineBase
{
public:
    static constexpr int filenameColumn = 1, modifiedColumn = 2;
    static constexpr int deletePresetId = 2;

    MTableListBoxModel() = default;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;
    juce::String getCellTooltip (int row, int columnId) override;
    /** The full paths of the selected rows' presets in ascending row order,
        as an array of strings (a path may hold a comma, so no joined text). */
    juce::var getDragSourceDescription (const juce::SparseSet<int>& selectedRows) override;

    /** The text of a cell: the preset's name, or its modification time. */
    juce::String getCellText (int row, int columnId) const;
    /** Loads the row's preset (the engine tells the user of a failure), then
        refreshes the header's preset menu. */
    void loadRow (int row);
    /** The row menu's choice: "Delete Preset" deletes the selected presets. */
    void rowMenuChosen (int id);

    /** "dd Mon yy HH:MM" in local time, with English month names whatever
        the process locale. */
    static juce::String formatModified (juce::Time time);

private:
    juce::File getFile (int row) const;
    PresetsComponent* getBrowser() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MTableListBoxModel)
};
}
