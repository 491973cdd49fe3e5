#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace talvora
{
/** The look of the on-screen message boxes and of the framework's own file
    chooser box. The program's look-and-feel draws small square ring buttons
    whose inset follows their width, which would give a box's wide buttons a
    negative outline, so the boxes draw with a LookAndFeel_V4 of their own.

    Two things differ from LookAndFeel_V4: a box's icon sits inside the box,
    in the column left of the text, where the framework draws it larger than
    the box and lets it run out over the edges; and nothing beeps: a click
    outside an open box would otherwise ring the terminal bell on standard
    output, and the program's alerts are silent. */
class DialogBoxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The column left of a box's text that the framework keeps for its icon. */
    static constexpr int iconColumnWidth = 80;
    /** The largest side of the icon, and its gap to the box's edges. */
    static constexpr int iconSize = 48, iconMargin = 16;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    void playAlertSound() override {}
    /** The framework's row, with the size and date in the row's own text
        colour: the framework draws them in a fixed dark grey that cannot be
        read on this look's dark rows. */
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;

    /** Where the icon of a box of this size goes: inside its icon column,
        above its buttons, never larger than iconSize. */
    juce::Rectangle<int> getIconArea (const juce::AlertWindow&);
};
}
