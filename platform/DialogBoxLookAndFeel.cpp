/*
 * Draws the program's message boxes and the framework's file chooser rows as LookAndFeel_V4 does,
 * with two changes. createAlertWindow has V4 build the box and then points the box at this object,
 * so each later paint of it runs drawAlertBox here. drawAlertBox asks getIconArea where the icon
 * goes, draws the icon there and moves the text right by iconColumnWidth. drawFileBrowserRow lets
 * V4 draw a row without its size and date, then draws those two in the list's own text colour.
 */
#include "platform/DialogBoxLookAndFeel.h"

namespace talvora
{
namespace
{
/** Where LookAndFeel_V4 starts a box's text, from the top. */
constexpr int textTop = 30;
}

juce::AlertWindow* DialogBoxLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                            const juce::String& button1, const juce::String& button2,
                                                            const juce::String& button3,
                                                            juce::MessageBoxIconType iconType, int numButtons,
                                                            juce::Component* associatedComponent)
{
    auto* window = LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType,
                                                      numButtons, associatedComponent);
    // From here the window paints through this object, so this look-and-feel must outlive the
    // window.
    window->setLookAndFeel (this);
    return window;
}

juce::Rectangle<int> DialogBoxLookAndFeel::getIconArea (const juce::AlertWindow& box)
{
    // The space left under the icon's top for the icon, above the buttons and their margin; it can
    // be negative on a short box.
    const int roomBelow = box.getHeight() - textTop - getAlertWindowButtonHeight() - iconMargin;
    // The side is capped by the column's inner width (80 - 2 * 16 = 48), by roomBelow and by
    // iconSize, and is never below 0. With roomBelow 30 the side is 30, and the next line centres
    // it at x = 16 + (48 - 30) / 2 = 25.
    const int side = juce::jlimit (0, iconSize, juce::jmin (iconColumnWidth - 2 * iconMargin, roomBelow));
    return { iconMargin + (iconColumnWidth - 2 * iconMargin - side) / 2, textTop, side, side };
}

void DialogBoxLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& box,
                                         const juce::Rectangle<int>&, juce::TextLayout& textLayout)
{
    // The frame and the fill are LookAndFeel_V4's.
    const float cornerSize = 4.0f;
    g.setColour (box.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (box.getLocalBounds().toFloat(), cornerSize, 2.0f);

    // The clip keeps the fill, the icon and the text inside this one-pixel inset of the box.
    const auto bounds = box.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);
    g.setColour (box.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    // With no icon the text keeps the box's left edge; otherwise it starts after the icon column.
    int textLeft = 0;
    if (box.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        const auto area = getIconArea (box).toFloat();
        juce::Path icon;
        juce::juce_wchar character;
        juce::Colour colour;
        if (box.getAlertType() == juce::MessageBoxIconType::WarningIcon)
        {
            character = '!';
            icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(),
                              area.getX(), area.getBottom());
            icon = icon.createPathWithRoundedCorners (3.0f);
            colour = juce::Colour (0x66ff2a00);
        }
        else
        {
            // Any type other than warning and info shows '?'.
            character = box.getAlertType() == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            icon.addEllipse (area);
            colour = juce::Colour (0xff00b0b9).withAlpha (0.4f);
        }

        // The sign is cut out of the shape, in its lower part for the triangle.
        juce::GlyphArrangement sign;
        // The triangle's top quarter is too narrow for the sign, so '!' is fitted in the lower
        // three quarters: a 48-pixel area leaves 36 pixels and a 25.2-point font.
        const auto signArea = character == '!' ? area.withTrimmedTop (area.getHeight() * 0.25f) : area;
        sign.addFittedText ({ signArea.getHeight() * 0.7f, juce::Font::bold }, juce::String::charToString (character),
                            signArea.getX(), signArea.getY(), signArea.getWidth(), signArea.getHeight(),
                            juce::Justification::centred, 1);
        // The glyph outlines are added to the shape's path, and even-odd filling turns their
        // overlap with the shape into holes.
        sign.createPath (icon);
        icon.setUsingNonZeroWinding (false);
        g.setColour (colour);
        g.fillPath (icon);

        textLeft = iconColumnWidth;
    }

    g.setColour (box.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, juce::Rectangle<int> (bounds.getX() + textLeft, textTop, bounds.getWidth(),
                                              bounds.getHeight() - getAlertWindowButtonHeight() - 20)
                            .toFloat());
}

void DialogBoxLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file,
                                               const juce::String& filename, juce::Image* icon,
                                               const juce::String& fileSizeDescription,
                                               const juce::String& fileTimeDescription, bool isDirectory,
                                               bool isItemSelected, int itemIndex,
                                               juce::DirectoryContentsDisplayComponent& list)
{
    // Empty size and date strings stop V4 from drawing them in its own colour; they are drawn
    // below instead.
    LookAndFeel_V4::drawFileBrowserRow (g, width, height, file, filename, icon, {}, {}, isDirectory, isItemSelected,
                                        itemIndex, list);
    // The framework shows the two columns only on wide rows, for files.
    if (width <= 450 || isDirectory)
        return;

    const auto colourId = isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                         : juce::DirectoryContentsDisplayComponent::textColourId;
    // The list is reached through its display interface; when it is no Component, the colour comes
    // from this look-and-feel.
    auto* listComponent = dynamic_cast<juce::Component*> (&list);
    g.setColour (listComponent != nullptr ? listComponent->findColour (colourId) : findColour (colourId));
    g.setFont ((float) height * 0.5f);
    // Size and date are right-aligned in columns at 70% and 80% of the row, each with an 8-pixel
    // gap on its right: on a 500-pixel row the size gets x 350 to 392 and the date x 400 to 492.
    const int sizeX = juce::roundToInt ((float) width * 0.7f), dateX = juce::roundToInt ((float) width * 0.8f);
    g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
    g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
}
}
