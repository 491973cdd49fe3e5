// The level meters: decibels on a square-law scale, the cached zone bar, the
// falling bar and the held peak line, as painted.

#include "support/Pixels.h"
#include "ui/widgets/LevelMeters.h"

#include <gtest/gtest.h>

#include <limits>

namespace talvora::gui
{
namespace
{
// Paints LevelMeter and StereoMeter into images and reads the pixels back. HeaderMeter builds the
// 85 x 28 stereo meter with a 0.4 dB top and prepares each bar's background image. litLength
// counts the lit pixels along a bar's middle row. The tests cover bar geometry and zone colour
// edges, gain to dB conversion and bar length, the peak hold, the fall from full to empty, and
// which edge a bar grows from in each orientation.
const juce::Colour darkGreen (0xff23a101), lightGreen (0xff61ff02), amber (0xfffbb203), red (0xffff0000);

bool lit (juce::Colour c)
{
    // Any nonzero alpha counts, so partly covered edge pixels are lit too.
    return c.getAlpha() > 0;
}

/** The header's meter: 85 x 28, scale -60 to 0.4 dB. */
struct HeaderMeter
{
    StereoMeter meter;

    HeaderMeter()
    {
        meter.setBounds (760, 32, 85, 28);
        for (int channel : { 0, 1 })
        {
            // maxDb is set before createBackgroundImage, so the background image is made with the
            // 0.4 dB top.
            meter.getMeter (channel).maxDb = 0.4f;
            meter.getMeter (channel).getLevelComponent().createBackgroundImage();
        }
    }

    juce::Image paintBar (int channel = 0)
    {
        return paintComponent (meter.getMeter (channel).getLevelComponent());
    }
};

/** How many pixels of the bar's middle row are lit, from the left. */
int litLength (const juce::Image& bar)
{
    // Takes one row at height / 2, row 5 for an 11-pixel bar, across the full width.
    return countPixels (bar, { 0, bar.getHeight() / 2, bar.getWidth(), 1 }, lit);
}
}

TEST (LevelMeters, HeaderMeterGeometryAndZoneEdges)
{
    HeaderMeter m;
    // The two 13-high bars leave rows 13 and 14 between them; each level bar sits 1 pixel inside
    // its meter, 83 x 11.
    EXPECT_EQ (m.meter.getMeter (0).getBounds(), juce::Rectangle<int> (0, 0, 85, 13));
    EXPECT_EQ (m.meter.getMeter (1).getBounds(), juce::Rectangle<int> (0, 15, 85, 13));
    EXPECT_EQ (m.meter.getMeter (0).getLevelComponent().getBounds(), juce::Rectangle<int> (1, 1, 83, 11));

    // A gain of 4 is about +12 dB, beyond the 0.4 dB top.
    m.meter.setLevel (0, 4.0f); // above the scale: the whole bar
    const auto bar = m.paintBar();
    struct Row { int x; juce::Colour colour; };
    const Row rows[] = { { 0, darkGreen }, { 35, darkGreen }, { 36, lightGreen }, { 65, lightGreen },
                         { 66, amber },    { 81, amber },     { 82, red } };
    for (const auto& row : rows)
        EXPECT_TRUE (pixelIs (bar, row.x, 5, row.colour, 0)) << "x " << row.x;

    auto whole = paintComponent (m.meter);
    EXPECT_TRUE (pixelIs (whole, 0, 13, juce::Colours::transparentBlack, 0)) << "gap between the bars";
    EXPECT_TRUE (pixelIs (whole, 40, 0, juce::Colour (0xff5e6569), 0)) << "frame";
    saveSnapshot (whole, "stereo-meter-full");
}

TEST (LevelMeters, GainToLevelAndBarLength)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Row { float gain; float maxDb; float levelDb; int litPixels; };
    // Bar lengths are round (proportion x 83): 0.987 gives 81.9, so 82; 0.826 gives 68.6, so 69;
    // 0.367 gives 30.5, so 30. A gain of 0.0005 is about -66 dB and clamps to -60; zero, negative,
    // NaN and infinite gains also read -60.
    const Row rows[] = {
        { 1.0f, 0.4f, 0.0f, 82 },      // 0.987 of the bar on the header's scale
        { 1.0f, 6.0f, 0.0f, 69 },      // 0.826 on the default scale
        { 0.1f, 6.0f, -20.0f, 30 },    // 0.367
        { 0.0005f, 6.0f, -60.0f, 0 },  // below the scale
        { 0.0f, 6.0f, -60.0f, 0 },
        { -1.0f, 6.0f, -60.0f, 0 },
        { nan, 6.0f, -60.0f, 0 },
        { inf, 6.0f, -60.0f, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.gain).toStdString() + " max " + juce::String (row.maxDb).toStdString());
        // A horizontal meter that is not reversed, 85 x 13, so its bar is 83 pixels long.
        LevelMeter meter (false, false);
        meter.maxDb = row.maxDb;
        meter.setBounds (0, 0, 85, 13);
        meter.setLevel (row.gain);
        EXPECT_NEAR (meter.levelDb, row.levelDb, 1.0e-4);
        // With no hold left the peak line is not drawn, so only the bar is counted.
        meter.holdCounter = 0; // the bar alone
        EXPECT_EQ (litLength (paintComponent (meter.getLevelComponent())), row.litPixels);
    }
}

TEST (LevelMeters, PeakLineHoldsFor49UpdatesAndGoesWithThe50th)
{
    HeaderMeter m;
    auto& meter = m.meter.getMeter (0);
    // Full-scale gain sets the peak at 0 dB, 0.987 of the bar.
    m.meter.setLevel (0, 1.0f);
    const int peakX = 81; // round (0.987 x 83) - 1

    for (int update = 1; update <= 51; ++update)
    {
        // Each setLevel call is one update and counts the hold down once.
        m.meter.setLevel (0, 0.01f); // -40 dB: the bar falls far below the peak
        const auto bar = m.paintBar();
        const bool lineShown = lit (bar.getPixelAt (peakX, 5));
        // The line is visible for updates 1 to 49 and gone at updates 50 and 51.
        if (update <= 49)
            ASSERT_TRUE (lineShown) << "update " << update;
        else
            ASSERT_FALSE (lineShown) << "update " << update;
    }
    // Once the hold runs out, the peak drops to the scale's -60 dB floor.
    EXPECT_FLOAT_EQ (meter.peakDb, -60.0f);
    // The bar itself shows -40 dB, measured with the meter's own proportionOf.
    EXPECT_EQ (litLength (m.paintBar()), juce::roundToInt (meter.proportionOf (-40.0f) * 83.0f));

    // -20 dB lies above the -60 dB peak, so it becomes the new peak and the hold restarts at 50.
    m.meter.setLevel (0, 0.1f);
    EXPECT_FLOAT_EQ (meter.peakDb, -20.0f) << "a new peak restarts the hold";
    EXPECT_EQ (meter.holdCounter, 50);
}

TEST (LevelMeters, FullToSilenceEmptiesIn50Repaints)
{
    HeaderMeter m;
    m.meter.setLevel (1, 4.0f);
    ASSERT_EQ (litLength (m.paintBar (1)), 83);
    // Silence with no hold, so the measured row shows only the falling bar.
    m.meter.getMeter (1).setLevel (0.0f);
    m.meter.getMeter (1).holdCounter = 0;

    int previous = 83;
    // 50 repaints at 0.02 of the bar each add up to exactly the full bar. The bar is still lit at
    // repaint 49 and empty at repaint 50.
    for (int repaint = 1; repaint <= 50; ++repaint)
    {
        const int length = litLength (m.paintBar (1));
        EXPECT_LE (previous - length, 2) << "falls at most 0.02 of 83 pixels";
        if (repaint < 50)
            ASSERT_GT (length, 0) << "repaint " << repaint;
        else
            EXPECT_EQ (length, 0);
        previous = length;
    }
}

TEST (LevelMeters, BarGrowsFromItsStartEdge)
{
    struct Row { bool vertical, reversed; juce::Rectangle<int> litArea; };
    // A 40 x 40 inner bar at -20 dB on the default scale: round (0.367 x 40) = 15 pixels.
    const Row rows[] = { { false, false, { 0, 0, 15, 40 } }, { false, true, { 25, 0, 15, 40 } },
                         { true, false, { 0, 25, 40, 15 } },  { true, true, { 0, 0, 40, 15 } } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::to_string (row.vertical) + std::to_string (row.reversed));
        LevelMeter meter (row.vertical, row.reversed);
        // 42 x 42 gives a 40 x 40 inner bar after the 1-pixel inset.
        meter.setBounds (0, 0, 42, 42);
        meter.setLevel (0.1f);
        const auto bar = paintComponent (meter.getLevelComponent());
        EXPECT_EQ (boundsOfPixels (bar, bar.getBounds(), lit), row.litArea);
        // All 600 lit pixels must be exactly dark green, so no higher zone colour shows at -20 dB.
        EXPECT_EQ (countPixels (bar, row.litArea, near (darkGreen, 0)), 15 * 40) << "dark green up to -20 dB";
    }
}
}
