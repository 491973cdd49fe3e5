/*
 * Supplies the preset table's rows from the engine's preset list. Every row lookup goes through
 * getFile, which gives a default File when the model is detached, and every reader treats that as
 * an empty row. Loading a row goes through the engine and then refreshes the header. Deleting
 * presets is handed to the owning PresetsComponent.
 */
#include "ui/editor/browser/MTableListBox.h"

#include "engine/MEngine.h"
#include "ui/editor/HeaderComponent.h"
#include "ui/editor/MainComponent.h"
#include "ui/editor/browser/PresetsComponent.h"

namespace talvora
{
juce::File MTableListBoxModel::getFile (int row) const
{
    // When the model is detached or has no engine, every row reads as a default File, so text,
    // tooltips and drag paths come out empty.
    if (! attached || engine == nullptr)
        return {};
    return engine->presets.getFile (row);
}

PresetsComponent* MTableListBoxModel::getBrowser() const
{
    // Null when no owner is set or the owner is another kind of component; callers then do
    // nothing.
    return dynamic_cast<PresetsComponent*> (owner);
}

int MTableListBoxModel::getNumRows()
{
    return attached && engine != nullptr ? engine->presets.getFiles().size() : 0;
}

void MTableListBoxModel::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected && owner != nullptr)
        g.fillAll (owner->findColour (juce::DirectoryContentsDisplayComponent::highlightColourId));
    else
        g.fillAll ((row % 2) != 0 ? juce::Colour (0x66d3d3d3) : juce::Colour (0x66dfdfdf));
}

juce::String MTableListBoxModel::formatModified (juce::Time time)
{
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    auto twoDigits = [] (int n) { return juce::String (n).paddedLeft ('0', 2); };
    // getMonth counts from 0, so month index 2 gives "Mar", and jlimit keeps the lookup inside the
    // table. Day 5 and hour 9 are padded to "05" and "09", and only the last two digits of the
    // year appear.
    return twoDigits (time.getDayOfMonth()) + " " + months[juce::jlimit (0, 11, time.getMonth())] + " "
         + twoDigits (time.getYear() % 100) + " " + twoDigits (time.getHours()) + ":" + twoDigits (time.getMinutes());
}

juce::String MTableListBoxModel::getCellText (int row, int columnId) const
{
    const auto file = getFile (row);
    if (file == juce::File())
        return {};
    if (columnId == filenameColumn)
        return file.getFileNameWithoutExtension();
    if (columnId == modifiedColumn)
        return formatModified (file.getLastModificationTime());
    return {};
}

void MTableListBoxModel::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    const auto text = getCellText (row, columnId);
    if (text.isEmpty())
        return;
    g.setColour (juce::Colours::black);
    g.setFont (juce::Font ((float) height * 0.7f, juce::Font::bold));
    g.drawFittedText (text, 4, 0, width - 6, height, juce::Justification::centredLeft, 1, 0.9f);
}

void MTableListBoxModel::cellClicked (int, int, const juce::MouseEvent& event)
{
    // Left clicks are left to the list box for selection; only a right click opens the menu.
    if (! event.mods.isRightButtonDown())
        return;

    juce::PopupMenu menu;
    menu.setLookAndFeel (&juce::LookAndFeel::getDefaultLookAndFeel());
    menu.addItem (deletePresetId, "Delete Preset");
    // The menu answers after this call returns, so the SafePointer tells whether the browser, and
    // with it this model, still exists when a choice arrives.
    juce::Component::SafePointer<juce::Component> browser (owner);
    menu.showMenuAsync (juce::PopupMenu::Options(), [this, browser] (int id)
    {
        if (browser != nullptr)   // the browser owns this model
            rowMenuChosen (id);
    });
}

void MTableListBoxModel::rowMenuChosen (int id)
{
    if (id == deletePresetId)
        if (auto* browser = getBrowser())
            browser->deleteSelectedPresets();
}

void MTableListBoxModel::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    loadRow (row);
}

void MTableListBoxModel::returnKeyPressed (int lastRowSelected)
{
    loadRow (lastRowSelected);
}

void MTableListBoxModel::deleteKeyPressed (int)
{
    if (auto* browser = getBrowser())
        browser->deleteSelectedPresets();
}

juce::String MTableListBoxModel::getCellTooltip (int row, int)
{
    const auto file = getFile (row);
    return file == juce::File() ? juce::String() : file.getFullPathName();
}

juce::var MTableListBoxModel::getDragSourceDescription (const juce::SparseSet<int>& selectedRows)
{
    juce::Array<juce::var> paths;
    for (int i = 0; i < selectedRows.size(); ++i)
    {
        const auto file = getFile (selectedRows[i]);
        if (file != juce::File())
            paths.add (file.getFullPathName());
    }
    if (paths.isEmpty())
        return {};
    return juce::var (paths);
}

void MTableListBoxModel::loadRow (int row)
{
    if (! attached || engine == nullptr)
        return;
    engine->loadPreset (row);

    // The header sits on the MainComponent two parents above the browser. When that chain leads
    // elsewhere, the preset still loads but the header is left as it was.
    if (owner != nullptr)
        if (auto* area = owner->getParentComponent())
            if (auto* main = dynamic_cast<MainComponent*> (area->getParentComponent()))
                main->headerComponent->update();
}
}
