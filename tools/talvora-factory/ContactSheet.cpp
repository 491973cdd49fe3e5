#include "tools/talvora-factory/ContactSheet.h"
#include "tools/talvora-factory/Spectrogram.h"

#include "ui/widgets/EmbeddedTypefaces.h"

namespace talvora
{
namespace
{
// The art language's palette.
const juce::Colour body (0xff555555), ink (0xff292623), buttonGrey (0xff8f9194), lightText (0xffd3d3d3),
    accent (0xffe9a347), navy (0xff0e345a);

constexpr int columns = 6, tileWidth = 300, tileHeight = 172, gap = 8, titleHeight = 56;
constexpr int plotWidth = 138, plotHeight = 100, plotTop = 42;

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
    static const juce::ColourGradient map = []
    {
        juce::ColourGradient g (ink, 0.0f, 0.0f, lightText, 1.0f, 0.0f, false);
        g.addColour (0.35, navy);
        g.addColour (0.62, buttonGrey.withMultipliedSaturation (1.6f));
        g.addColour (0.85, accent);
        return g;
    }();
    return map.getColourAtPosition (juce::jlimit (0.0, 1.0, (db + 90.0) / 90.0));
}

void drawPlot (juce::Graphics& g, const juce::AudioBuffer<float>& audio, juce::Rectangle<int> area,
               const juce::String& caption, double holdSeconds)
{
    const Spectrogram spectrum (audio, BankRender::sampleRate, area.getWidth(), area.getHeight());
    juce::Image cells (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int x = 0; x < area.getWidth(); ++x)
        for (int y = 0; y < area.getHeight(); ++y)
            cells.setPixelAt (x, area.getHeight() - 1 - y, heat (spectrum.getLevel (x, y)));
    g.drawImageAt (cells, area.getX(), area.getY());

    // The level envelope over it: -60 dB at the bottom, 0 dB at the top.
    juce::Path envelope;
    for (int x = 0; x < area.getWidth(); ++x)
    {
        const float level = juce::jlimit (0.0f, 1.0f, (spectrum.getFrameRms (x) + 60.0f) / 60.0f);
        const float y = (float) area.getBottom() - level * (float) area.getHeight();
        if (x == 0)
            envelope.startNewSubPath ((float) area.getX(), y);
        else
            envelope.lineTo ((float) (area.getX() + x), y);
    }
    g.setColour (lightText.withAlpha (0.85f));
    g.strokePath (envelope, juce::PathStrokeType (1.2f));

    g.setFont (openSans (10.0f));
    g.setColour (lightText.withAlpha (0.8f));
    g.drawText (caption, area.reduced (3, 2), juce::Justification::topRight, false);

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
    g.drawText (entry.folder.isEmpty() ? juce::String ("(root)") : entry.folder, heading, juce::Justification::centredLeft, true);
    if (! entry.failures.isEmpty())
    {
        g.setColour (accent);
        g.drawText (entry.failures.joinIntoString (" "), heading, juce::Justification::centredRight, true);
    }
    g.setColour (lightText);
    g.setFont (quicksandBold (16.0f));
    g.drawText (entry.name, inner.removeFromTop (20), juce::Justification::centredLeft, true);

    const juce::Rectangle<int> notePlot (tile.getX() + 8, tile.getY() + plotTop, plotWidth, plotHeight);
    const juce::Rectangle<int> chordPlot (tile.getRight() - 8 - plotWidth, tile.getY() + plotTop, plotWidth, plotHeight);
    auto bottom = juce::Rectangle<int> (tile.getX() + 8, notePlot.getBottom() + 4, tile.getWidth() - 16, 18);

    if (entry.error().isNotEmpty())
    {
        g.setColour (accent);
        g.setFont (openSans (11.0f));
        g.drawFittedText (entry.error(), notePlot.getUnion (chordPlot), juce::Justification::centred, 5);
        return;
    }

    drawPlot (g, entry.audio[BankCheck::middle], notePlot, "C3 100", BankRender::noteHoldSeconds);
    drawPlot (g, entry.audio[BankCheck::chordAtRest], chordPlot, "chord 127", BankRender::chordHoldSeconds);

    g.setFont (openSans (11.0f));
    g.setColour (entry.failures.contains ("loud") ? accent : lightText);
    g.drawText (juce::String (entry.lufs, 1) + " LUFS  pk " + juce::String (entry.noteLevels.peakDb, 1),
                bottom.removeFromLeft (plotWidth + 8), juce::Justification::centredLeft, false);
    g.setColour (entry.failures.contains ("peak") ? accent : lightText);
    g.drawText ("pk " + juce::String (entry.chordPeakDb[0], 1) + "  rms " + juce::String (entry.chordLevels.rmsDb, 1),
                bottom.removeFromLeft (plotWidth + 8), juce::Justification::centredLeft, false);
}
}

juce::Image ContactSheet::draw (const std::vector<BankCheck::Preset>& entries)
{
    const int rows = juce::jmax (1, ((int) entries.size() + columns - 1) / columns);
    const int width = columns * tileWidth + (columns + 1) * gap;
    const int height = titleHeight + rows * (tileHeight + gap) + gap;
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (body);

    g.setColour (lightText);
    g.setFont (quicksandBold (22.0f));
    g.drawText ("Talvora factory presets", gap + 4, 8, width / 2, 26, juce::Justification::centredLeft, false);
    g.setFont (openSans (12.0f));
    g.setColour (lightText.withAlpha (0.8f));
    g.drawText (juce::String ((int) entries.size()) + " presets as played after their load, 48 kHz, "
                    + juce::String (BankRender::lengthSeconds, 0) + " s. Left: C3 at velocity 100 held "
                    + juce::String (BankRender::noteHoldSeconds, 0) + " s; right: C2 G2 C3 E3 G3 C4 at 127 held "
                    + juce::String (BankRender::chordHoldSeconds, 0) + " s (faint lines: key release). Spectrogram 40 Hz - 20 kHz;"
                    " light line: RMS, -60 to 0 dB. Loudness (LUFS) and peaks (dBFS); the accent marks the rules a preset breaks.",
                gap + 4, 34, width - 2 * gap, 16, juce::Justification::centredLeft, false);

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const int column = (int) i % columns, row = (int) i / columns;
        drawTile (g, entries[i], { gap + column * (tileWidth + gap), titleHeight + row * (tileHeight + gap), tileWidth, tileHeight });
    }
    return image;
}
}
