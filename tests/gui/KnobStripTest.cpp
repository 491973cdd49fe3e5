// The knob film strips as shipped: 128 frames of 38 x 40, every frame
// different from its neighbours, the value arc where each style wants it.

#include "support/Pixels.h"
#include "ui/widgets/MLookAndFeel.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
// Loads each embedded knob film strip by resource name and treats it as a column of 38 x 40
// frames. One test requires 128 frames per strip, with every frame differing from the one above it
// by more than a per-pixel tolerance. The other counts saturated, mostly opaque pixels in the
// first, middle and last frames. That tells strips lit from the centre apart from strips lit from
// the start, and it requires no such pixels anywhere in the disabled strips.
juce::Image strip (const char* name)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (name, size);
    return data != nullptr ? getEmbeddedImage (data, size) : juce::Image();
}

// Frame i starts at y = 40 i, so frame 64 starts at 2560 and frame 127 at 5080, ending at 5120 =
// 128 x 40.
juce::Rectangle<int> frame (int index)
{
    return { 0, index * 40, 38, 40 };
}

bool framesDiffer (const juce::Image& image, int a, int b)
{
    // Returns at the first of the 1520 pixel pairs that falls outside coloursNear's tolerance of
    // 2; false only when every pair matches.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 38; ++x)
            if (! coloursNear (image.getPixelAt (x, a * 40 + y), image.getPixelAt (x, b * 40 + y), 2))
                return true;
    return false;
}

// The accent arcs are the only coloured pixels; caps, grooves and pointers are grey.
bool isAccent (juce::Colour c)
{
    // Alpha above 160 of 255 drops faint translucent pixels, and saturation above 0.3 drops greys
    // however opaque they are.
    return c.getAlpha() > 160 && c.getSaturation() > 0.3f;
}
}

TEST (KnobStrips, EveryFrameDiffersFromItsNeighbour)
{
    const char* names[] = { "dial_black_png", "dial_disabled_png", "dial_disabled_pan_png", "dial_env1_png",
                            "dial_env1_pan_png", "dial_env2_png", "dial_env2_pan_png", "dial_gray_png",
                            "dial_gray_pan_png", "dial_green_png", "dial_green_pan_png", "dial_red_png",
                            "dial_red_pan_png", "dial_yellow_png", "dial_yellow_pan_png" };
    for (const char* name : names)
    {
        SCOPED_TRACE (name);
        const auto image = strip (name);
        // An unknown name yields an empty image and fails here. ASSERT leaves the test before
        // framesDiffer reads rows a short strip lacks.
        ASSERT_EQ (image.getHeight(), 128 * 40);
        // Checks 127 adjacent pairs, stopping at the first identical pair.
        for (int i = 1; i < 128; ++i)
            ASSERT_TRUE (framesDiffer (image, i - 1, i)) << "frames " << i - 1 << " and " << i;
    }
}

TEST (KnobStrips, ValueArcGrowsFromTheStartOrFromTheCentre)
{
    struct Row { const char* name; bool pan; };
    const Row rows[] = { { "dial_red_png", false }, { "dial_red_pan_png", true }, { "dial_env1_png", false },
                         { "dial_env2_pan_png", true }, { "dial_black_png", false } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto image = strip (row.name);
        // Samples the lowest value, the middle frame and the highest value.
        const int atStart = countPixels (image, frame (0), isAccent);
        const int atCentre = countPixels (image, frame (64), isAccent);
        const int atEnd = countPixels (image, frame (127), isAccent);

        if (row.pan)
        {
            // A centre-based arc is unlit at frame 64 and lit at both extremes.
            EXPECT_EQ (atCentre, 0);
            EXPECT_GT (atStart, 40);
            // Tolerance is a fifth of atStart, e.g. 100 accent pixels at the start allow 80 to 120
            // at the end.
            EXPECT_NEAR (atStart, atEnd, atStart / 5) << "both halves alike";
            // Left half lit below the centre, right half above it.
            EXPECT_GT (countPixels (image, frame (0).withWidth (19), isAccent), atStart * 9 / 10);
            EXPECT_GT (countPixels (image, frame (127).withTrimmedLeft (19), isAccent), atEnd * 9 / 10);
        }
        else
        {
            EXPECT_EQ (atStart, 0);
            EXPECT_GT (atCentre, 40);
            // Integer maths: 60 pixels at the centre require more than 90 at the end.
            EXPECT_GT (atEnd, atCentre * 3 / 2);
        }
    }

    for (const char* disabled : { "dial_disabled_png", "dial_disabled_pan_png" })
    {
        const auto image = strip (disabled);
        // Scans all 128 frames at once, not just the sampled ones.
        EXPECT_EQ (countPixels (image, image.getBounds(), isAccent), 0) << disabled;
    }
}
}
