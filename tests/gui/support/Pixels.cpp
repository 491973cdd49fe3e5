/*
 * Paints components into images and checks their pixels: single colours within a per-channel
 * tolerance, predicates over rectangles, counts and bounding boxes of matching pixels, and
 * readability contrast. Every area helper first clips its rectangle to the image, so an area
 * partly or wholly outside covers fewer pixels or none. Failures come back as gtest
 * AssertionResults naming the pixel and its colour in hexadecimal ARGB. saveSnapshot writes an
 * image out as PNG.
 */
#include "support/Pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace talvora::gui
{
juce::Image paintComponent (juce::Component& component)
{
    // jmax keeps a zero-sized component from asking for an image with no pixels; the final true
    // clears the image, so whatever the component leaves unpainted reads as transparent black.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()),
                       juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    // The true makes the component's own alpha ignored, so a faded component still paints at full
    // strength.
    component.paintEntireComponent (g, true);
    return image;
}

juce::File saveSnapshot (const juce::Image& image, const juce::String& name)
{
    // The macro is the folder fixed at build time; the environment variable of the same name
    // replaces it when set.
    juce::String folderPath = TALVORA_GUI_SNAPSHOT_DIR;
    if (const char* custom = std::getenv ("TALVORA_GUI_SNAPSHOT_DIR"))
        folderPath = custom;

    const juce::File folder (folderPath);
    folder.createDirectory();
    const auto file = folder.getChildFile (juce::File::createLegalFileName (name) + ".png");
    // FileOutputStream writes after any existing content, so an older snapshot of the same name
    // would otherwise stay in front of the new bytes.
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    // A write failure is a non-fatal gtest failure, and the file is returned anyway so the test
    // goes on.
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        ADD_FAILURE() << "could not write the snapshot " << file.getFullPathName();
    return file;
}

bool coloursNear (juce::Colour a, juce::Colour b, int tolerance)
{
    // With tolerance 2, (100, 100, 100, 255) against (102, 99, 100, 255) passes, and a red of 103
    // fails.
    return std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance
        && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y,
                                    juce::Colour expected, int tolerance)
{
    if (! image.getBounds().contains (x, y))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the "
                                             << image.getWidth() << " x " << image.getHeight() << " image";
    const auto actual = image.getPixelAt (x, y);
    if (coloursNear (actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x"
                                         << actual.toDisplayString (true) << ", expected 0x"
                                         << expected.toDisplayString (true);
}

::testing::AssertionResult everyPixel (const juce::Image& image, juce::Rectangle<int> area,
                                       const std::function<bool (juce::Colour)>& predicate,
                                       const juce::String& what)
{
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! predicate (image.getPixelAt (x, y)))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") = 0x"
                                                     << image.getPixelAt (x, y).toDisplayString (true)
                                                     << " is not " << what;
    // An area that misses the image entirely checks no pixels and passes.
    return ::testing::AssertionSuccess();
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                 const std::function<bool (juce::Colour)>& predicate)
{
    area = area.getIntersection (image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++count;
    return count;
}

double contrastRatio (juce::Colour a, juce::Colour b)
{
    auto luminance = [] (juce::Colour c)
    {
        auto linear = [] (juce::uint8 channel)
        {
            const double v = channel / 255.0;
            // This is the sRGB transfer curve: a channel of 128 gives v ≈ 0.502, above the knee,
            // so ((0.502 + 0.055) / 1.055)^2.4 ≈ 0.216.
            return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };
        // Alpha plays no part, which is why the ratio only holds for opaque colours.
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };
    const double la = luminance (a), lb = luminance (b);
    // Black against white gives (1 + 0.05) / (0 + 0.05) = 21; the order of the arguments does not
    // matter.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

double textContrast (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];
    if (counts.empty())
        return 1.0;
    // max_element keeps the first largest count, and the map runs in ascending ARGB order, so when
    // two colours tie the lower ARGB value is taken as the background.
    const auto background = juce::Colour (std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b)
    {
        return a.second < b.second;
    })->first);
    // Starting at 1 makes an area of a single colour report 1.
    double most = 1.0;
    for (const auto& [argb, count] : counts)
        most = std::max (most, contrastRatio (background, juce::Colour (argb)));
    return most;
}

juce::Rectangle<int> boundsOfPixels (const juce::Image& image, juce::Rectangle<int> area,
                                     const std::function<bool (juce::Colour)>& predicate)
{
    area = area.getIntersection (image.getBounds());
    // any tells whether a match has been found yet: the first one sets the rectangle and later
    // ones widen it. With no match the default rectangle comes back.
    juce::Rectangle<int> found;
    bool any = false;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                found = any ? found.getUnion (pixel) : pixel;
                any = true;
            }
    return found;
}

std::function<bool (juce::Colour)> near (juce::Colour expected, int tolerance)
{
    return [expected, tolerance] (juce::Colour c) { return coloursNear (c, expected, tolerance); };
}

std::function<bool (juce::Colour)> differsFrom (juce::Colour background, int tolerance)
{
    return [background, tolerance] (juce::Colour c) { return ! coloursNear (c, background, tolerance); };
}
}
