/*
 * Wraps JUCE's PopupMenu. addItem splits each text at the marker into main text and shortcut text
 * before building a JUCE item, the other adders and the dismiss call pass straight through to
 * JUCE, and showMenuAsync forwards to JUCE's asynchronous show.
 */
#include "ui/widgets/MPopupMenu.h"

namespace talvora
{
std::pair<juce::String, juce::String> MPopupMenu::splitShortcut (const juce::String& text)
{
    static const juce::String marker ("<end>");
    const int at = text.indexOf (marker);
    if (at < 0)
        return { text, {} };
    // Example: "Copy<end>  Ctrl+C" gives "Copy" and "Ctrl+C". A marker at the very start gives an
    // empty main text.
    return { text.substring (0, at), text.substring (at + marker.length()).trim() };
}

void MPopupMenu::addItem (int itemResultId, const juce::String& text, bool isEnabled, bool isTicked)
{
    auto [mainText, shortcutText] = splitShortcut (text);
    juce::PopupMenu::Item item (mainText);
    item.itemID = itemResultId;
    item.isEnabled = isEnabled;
    item.isTicked = isTicked;
    item.shortcutKeyDescription = shortcutText;
    menu.addItem (std::move (item));
}

void MPopupMenu::addSectionHeader (const juce::String& title)
{
    menu.addSectionHeader (title);
}

void MPopupMenu::addSeparator()
{
    menu.addSeparator();
}

void MPopupMenu::showMenuAsync (const Options& options, std::function<void (int)> callback)
{
    // Separators are not counted, so a menu holding only separators also returns here.
    if (menu.getNumItems() == 0)
        return;
    menu.showMenuAsync (options, [callback = std::move (callback)] (int result)
    {
        // A null callback is accepted; the chosen result is then dropped.
        if (callback)
            callback (result);
    });
}

bool MPopupMenu::dismissAllActiveMenus()
{
    return juce::PopupMenu::dismissAllActiveMenus();
}
}
