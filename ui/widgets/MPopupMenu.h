#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

namespace talvora
{
/** The popup menu of the program's own widgets: JUCE's popup menu, whose
    items may carry their right-hand shortcut text after the marker "<end>"
    in their text, shown only asynchronously. The callback gets the chosen
    item's id, or 0 when the menu was dismissed; an empty menu shows nothing
    and never calls back. The object may go as soon as the menu is shown:
    the menu windows keep copies of the items. */
class MPopupMenu
{
public:
    /** Target component or area, item that must be visible, minimum width,
        column limit and standard item height, as JUCE's menus take them. */
    using Options = juce::PopupMenu::Options;

    /** Appends an item; text after the first "<end>" becomes its shortcut
        text, trimmed of white space. */
    void addItem (int itemResultId, const juce::String& text, bool isEnabled = true, bool isTicked = false);
    /** Appends a section header: shown, never chosen. */
    void addSectionHeader (const juce::String& title);
    /** Appends a separator (none at the start, none twice in a row; a
        trailing one is not shown). */
    void addSeparator();

    /** The items that can be shown, separators not counted. */
    int getNumItems() const noexcept { return menu.getNumItems(); }
    /** The look-and-feel of the menu's windows; null: JUCE's default. */
    void setLookAndFeel (juce::LookAndFeel* lookAndFeel) { menu.setLookAndFeel (lookAndFeel); }

    void showMenuAsync (const Options& options, std::function<void (int)> callback);

    /** Closes every open menu of the process as if dismissed; false when none was open. */
    static bool dismissAllActiveMenus();

    /** An item text's main text (before the first "<end>") and shortcut text
        (after it, trimmed); the whole text and nothing without a marker. */
    static std::pair<juce::String, juce::String> splitShortcut (const juce::String& text);

    /** JUCE's menu as built, for inspection. */
    const juce::PopupMenu& getMenu() const noexcept { return menu; }

private:
    juce::PopupMenu menu;
};
}
