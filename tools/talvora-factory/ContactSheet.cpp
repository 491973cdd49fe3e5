/*
 * Draws the contact sheet of the bank check as one image. picture() keeps a spectrogram only for
 * the six takes listed in ContactSheet::takes, sized one cell per plot pixel. draw() lays the
 * presets out in rows of six tiles under a title band. Each tile shows its heading and name, a 2 ×
 * 3 grid of plots and a row of the check's numbers. drawPlot paints the spectrogram cells through
 * the shared heat map, then draws the RMS envelope, the caption and the key-release line over
 * them.
 */
#include "tools/talvora-factory/ContactSheet.h"
#include "tools/talvora-factory/Spectrogram.h"

#include "ui/widgets/EmbeddedTypefaces.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace talvora
{
namespace
{
// The art language's palette.
const juce::Colour body (0xff555555), ink (0xff292623), buttonGrey (0xff8f9194), lightText (0xffd3d3d3),
    accent (0xffe9a347), navy (0xff0e345a);

// Tile geometry: three plots of 92 plus two gaps of 4 come to 284, which leaves 8 on each side of
// a 300-wide tile. The plots run from 42 to 174 in a tile 206 high, and the number row sits below
// them at 177..191. A sheet is 6 × 300 + 7 × 8 = 1856 pixels wide.
constexpr int columns = 6, tileWidth = 300, tileHeight = 206, gap = 8, titleHeight = 56;
// picture() also passes plotWidth and plotHeight to the Spectrogram, so getLevel (x, y) in
// drawPlot maps one cell to each pixel.
constexpr int plotWidth = 92, plotHeight = 64, plotGap = 4, plotTop = 42;

juce::Font quicksandBold (float height)
{
    return juce::Font (EmbeddedTypefaces::getInstance()->quicksandBold).withHeight (height);
}

juce::Font openSans (float height)
{
    return juce::Font (EmbeddedTypefaces::getInstance()->openSans).withHeight (height);
}

/** Quiet cells dark, through the windows' navy and the buttons' grey to the
    accent, loud ones light. */
juce::Colour heat (float db)
{
    // The gradient is a function-local static, built once on the first call and then reused by
    // every plot.
    static const juce::ColourGradient map = []
    {
        juce::ColourGradient g (ink, 0.0f, 0.0f, lightText, 1.0f, 0.0f, false);
        g.addColour (0.35, navy);
        g.addColour (0.62, buttonGrey.withMultipliedSaturation (1.6f));
        g.addColour (0.85, accent);
        return g;
    }();
    // -90 dB maps to 0 (ink) and 0 dB maps to 1 (light text); levels outside that range are
    // clamped. For example, -45 dB gives 0.5, which falls between the navy stop at 0.35 and the
    // grey stop at 0.62.
    return map.getColourAtPosition (juce::jlimit (0.0, 1.0, (db + 90.0) / 90.0));
}

/** The caption of a take's plot and how long its keys are held. */
std::pair<juce::String, double> captionOf (BankCheck::Take take)
{
    // Only the six takes in ContactSheet::takes get a caption. Those are the only takes picture()
    // returns a Spectrogram for, so the empty pair at the end is never drawn.
    switch (take)
    {
        case BankCheck::soft:        return { "C3 v40", BankRender::noteHoldSeconds };
        case BankCheck::hardest:     return { "C3 v127", BankRender::noteHoldSeconds };
        case BankCheck::low:         return { "C1 v127", BankRender::noteHoldSeconds };
        case BankCheck::high:        return { "C5 v127", BankRender::noteHoldSeconds };
        case BankCheck::chordAtRest: return { "chord, wheel 0", BankRender::chordHoldSeconds };
        case BankCheck::chordAtFull: return { "chord, wheel 127", BankRender::chordHoldSeconds };
        case BankCheck::middle: case BankCheck::firm: case BankCheck::chordAtHalf: case BankCheck::sweptLow:
        case BankCheck::sweptMiddle: case BankCheck::sweptHigh: case BankCheck::touches: case BankCheck::numTakes:
            break;
    }
    return {};
}

void drawPlot (juce::Graphics& g, const Spectrogram& spectrum, juce::Rectangle<int> area, BankCheck::Take take)
{
    // Cell row y is written to image row height-1-y, so cell row 0 ends up on the plot's bottom
    // row.
    juce::Image cells (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int x = 0; x < area.getWidth(); ++x)
        for (int y = 0; y < area.getHeight(); ++y)
            cells.setPixelAt (x, area.getHeight() - 1 - y, heat (spectrum.getLevel (x, y)));
    g.drawImageAt (cells, area.getX(), area.getY());

    // The level envelope over it: -60 dB at the bottom, 0 dB at the top.
    juce::Path envelope;
    for (int x = 0; x < area.getWidth(); ++x)
    {
        // The frame RMS is mapped from -60..0 dB onto the plot's height, clamped. For example, -30
        // dB puts the line halfway up, and anything at or under -60 dB lies on the bottom edge.
        const float level = juce::jlimit (0.0f, 1.0f, (spectrum.getFrameRms (x) + 60.0f) / 60.0f);
        const float y = (float) area.getBottom() - level * (float) area.getHeight();
        if (x == 0)
            envelope.startNewSubPath ((float) area.getX(), y);
        else
            envelope.lineTo ((float) (area.getX() + x), y);
    }
    g.setColour (lightText.withAlpha (0.85f));
    g.strokePath (envelope, juce::PathStrokeType (1.0f));

    const auto [caption, holdSeconds] = captionOf (take);
    g.setFont (openSans (9.5f));
    g.setColour (lightText.withAlpha (0.85f));
    g.drawText (caption, area.reduced (2, 1), juce::Justification::topRight, false);

    // Where the keys are let go.
    const int release = area.getX() + juce::roundToInt (area.getWidth() * holdSeconds / BankRender::lengthSeconds);
    g.setColour (lightText.withAlpha (0.35f));
    g.drawVerticalLine (release, (float) area.getY(), (float) area.getBottom());
}

void drawTile (juce::Graphics& g, const BankCheck::Preset& entry, juce::Rectangle<int> tile)
{
    g.setColour (ink);
    g.fillRoundedRectangle (tile.toFloat(), 4.0f);

    auto inner = tile.reduced (8, 6);
    g.setColour (buttonGrey);
    g.setFont (openSans (11.0f));
    auto heading = inner.removeFromTop (14);
    // Presets directly in the factory folder have an empty folder string and are headed "(root)".
    // The failure names share the same heading row, right-aligned.
    g.drawText (entry.folder.isEmpty() ? juce::String ("(root)") : entry.folder, heading, juce::Justification::centredLeft, true);
    if (! entry.failures.isEmpty())
    {
        g.setColour (accent);
        g.drawText (entry.failures.joinIntoString (" "), heading, juce::Justification::centredRight, true);
    }
    g.setColour (lightText);
    g.setFont (quicksandBold (16.0f));
    g.drawText (entry.name, inner.removeFromTop (20), juce::Justification::centredLeft, true);

    // The grid is 284 × 136: two rows of 64 plus one 4-pixel gap, starting 42 below the tile's top
    // edge.
    const juce::Rectangle<int> plots (tile.getX() + 8, tile.getY() + plotTop, 3 * plotWidth + 2 * plotGap, 2 * plotHeight + plotGap);
    // A preset whose render failed shows only its error, fitted into the plot area on up to 5
    // lines. The return skips both the plots and the number row.
    if (entry.error().isNotEmpty())
    {
        g.setColour (accent);
        g.setFont (openSans (11.0f));
        g.drawFittedText (entry.error(), plots, juce::Justification::centred, 5);
        return;
    }

    // i % 3 picks the column and i / 3 picks the row, so takes 0..2 fill the top row and 3..5 the
    // bottom row. An empty picture slot leaves that cell as plain tile background.
    for (int i = 0; i < (int) std::size (ContactSheet::takes); ++i)
    {
        const auto take = ContactSheet::takes[i];
        const juce::Rectangle<int> area (plots.getX() + (i % 3) * (plotWidth + plotGap),
                                         plots.getY() + (i / 3) * (plotHeight + plotGap), plotWidth, plotHeight);
        if (const auto& picture = entry.pictures[(size_t) take])
            drawPlot (g, *picture, area, take);
    }

    g.setFont (openSans (10.5f));
    auto bottom = juce::Rectangle<int> (plots.getX(), plots.getBottom() + 3, plots.getWidth(), 14);
    // Each number turns to the accent colour when one of the rule names it belongs to is among the
    // preset's failures.
    g.setColour (entry.failures.contains ("loud") ? accent : lightText);
    g.drawText (juce::String (entry.lufs, 1) + " LUFS", bottom.removeFromLeft (64), juce::Justification::centredLeft, false);
    g.setColour (entry.failures.contains ("peak") || entry.failures.contains ("wheel-peak") ? accent : lightText);
    // The three chord peaks are shown in the order wheel 0 / 64 / 127, as the title text explains.
    g.drawText ("chord pk " + juce::String (entry.chordPeakDb[0], 1) + " / " + juce::String (entry.chordPeakDb[1], 1) + " / "
                    + juce::String (entry.chordPeakDb[2], 1),
                bottom.removeFromLeft (140), juce::Justification::centredLeft, false);
    g.setColour (entry.failures.contains ("wheel-lu") ? accent : lightText);
    g.drawText ("wheel " + juce::String (entry.wheelLu(), 1) + " LU", bottom, juce::Justification::centredLeft, false);
}
}

// Returning null for the other takes means the check keeps a spectrogram only for the takes a tile
// shows.
std::shared_ptr<const Spectrogram> ContactSheet::picture (BankCheck::Take take, const juce::AudioBuffer<float>& audio)
{
    if (std::find (std::begin (takes), std::end (takes), take) == std::end (takes))
        return nullptr;
    return std::make_shared<const Spectrogram> (audio, BankRender::sampleRate, plotWidth, plotHeight);
}

juce::Image ContactSheet::draw (const std::vector<BankCheck::Preset>& entries)
{
    // This is a ceiling division with at least one row. For example, 13 presets give 3 rows, and
    // an empty list still gets a one-row sheet under the title.
    const int rows = juce::jmax (1, ((int) entries.size() + columns - 1) / columns);
    const int width = columns * tileWidth + (columns + 1) * gap;
    // For example, 3 rows give 56 + 3 × 214 + 8 = 706 pixels of height.
    const int height = titleHeight + rows * (tileHeight + gap) + gap;
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (body);

    g.setColour (lightText);
    g.setFont (quicksandBold (22.0f));
    g.drawText ("Talvora factory presets", gap + 4, 8, width / 2, 26, juce::Justification::centredLeft, false);
    g.setFont (openSans (12.0f));
    g.setColour (lightText.withAlpha (0.8f));
    // The legend's durations are built from the BankRender constants, so the text follows them if
    // they change.
    g.drawFittedText (juce::String ((int) entries.size()) + " presets as the check plays them after their load, 48 kHz, "
                    + juce::String (BankRender::lengthSeconds, 0) + " s. Top: C3 at velocity 40 and 127 held "
                    + juce::String (BankRender::noteHoldSeconds, 0) + " s, the chord C2 G2 C3 E3 G3 C4 at 127 held "
                    + juce::String (BankRender::chordHoldSeconds, 0) + " s, wheel at rest; below: C1 and C5 at 127, the chord with"
                    " the wheel full. Faint lines: key release. Spectrogram 40 Hz - 20 kHz; light line: RMS, -60 to 0 dB. C3 at 100"
                    " in LUFS, the chord's peaks (dBFS) with the wheel at 0 / 64 / 127, the full wheel's loudness against rest;"
                    " the accent marks the rules a preset breaks.",
                gap + 4, 30, width - 2 * gap, 24, juce::Justification::centredLeft, 2);

    for (size_t i = 0; i < entries.size(); ++i)
    {
        // Tiles fill row by row in the order of entries: entry 7 goes to column 1 of row 1.
        const int column = (int) i % columns, row = (int) i / columns;
        drawTile (g, entries[i], { gap + column * (tileWidth + gap), titleHeight + row * (tileHeight + gap), tileWidth, tileHeight });
    }
    return image;
}
}
