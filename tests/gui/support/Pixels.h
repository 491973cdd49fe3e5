#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace talvora::gui
{
/** The component painted (children included) into an ARGB image at its own size. */
juce::Image paintComponent (juce::Component& component);

/** Writes the image as PNG into the snapshot folder (the build's
    gui-snapshots, or $TALVORA_GUI_SNAPSHOT_DIR) for a person to look at;
    returns the file. */
juce::File saveSnapshot (const juce::Image& image, const juce::String& name);

/** True when every channel, alpha included, differs by at most tolerance. */
bool coloursNear (juce::Colour a, juce::Colour b, int tolerance);

/** The pixel at (x, y) is the expected colour, within the tolerance. */
::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y,
                                    juce::Colour expected, int tolerance = 2);

/** Every pixel of the area passes the predicate; the message names the first that fails. */
::testing::AssertionResult everyPixel (const juce::Image& image, juce::Rectangle<int> area,
                                       const std::function<bool (juce::Colour)>& predicate,
                                       const juce::String& what);

/** How many pixels of the area pass the predicate. */
int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                 const std::function<bool (juce::Colour)>& predicate);

/** The smallest rectangle holding every pixel of the area that passes the
    predicate (empty when none does). */
juce::Rectangle<int> boundsOfPixels (const juce::Image& image, juce::Rectangle<int> area,
                                     const std::function<bool (juce::Colour)>& predicate);

/** The contrast ratio of two opaque colours as readability guidelines measure
    it, from 1 (the same) to 21 (black on white); text needs 4.5. */
double contrastRatio (juce::Colour a, juce::Colour b);

/** How well the text in the area stands out: the contrast between the area's
    most common colour (what is behind the text) and the pixel that differs
    from it most (the text's own colour, where a glyph is solid). */
double textContrast (const juce::Image& image, juce::Rectangle<int> area);

/** Predicates for the helpers above. */
std::function<bool (juce::Colour)> near (juce::Colour expected, int tolerance = 2);
std::function<bool (juce::Colour)> differsFrom (juce::Colour background, int tolerance = 8);
}
