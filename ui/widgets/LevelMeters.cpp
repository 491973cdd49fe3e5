/*
 * Draws level meters. LevelMeter turns each gain from setLevel() into decibels and a held peak.
 * Its child LevelComponent paints the lit part by copying a slice of a zone image built once per
 * size, so each colour keeps its place on the bar. StereoMeter stacks two meters for the left and
 * right channels.
 */
#include "ui/widgets/LevelMeters.h"

#include <cmath>

namespace talvora
{
namespace
{
constexpr float fallPerRepaint = 0.02f;

// With the default -60..6 dB scale and a 200-pixel bar, the colour changes at -20 dB (pixel 73),
// -6 dB (134) and 0 dB (165).
struct Zone
{
    float fromDb;
    juce::uint32 colour;
};

// Each zone runs from its level to the next zone's; the first from the start.
constexpr Zone zones[] = { { -1000.0f, 0xff23a101 }, { -20.0f, 0xff61ff02 },
                           { -6.0f, 0xfffbb203 },   { 0.0f, 0xffff0000 } };
}

//==============================================================================
LevelComponent::LevelComponent (LevelMeter& m) : meter (m)
{
    setInterceptsMouseClicks (false, false);
}

int LevelComponent::getLength() const noexcept
{
    return meter.vertical ? getHeight() : getWidth();
}

void LevelComponent::createBackgroundImage()
{
    if (getWidth() <= 0 || getHeight() <= 0)
    {
        zoneImage = {};
        return;
    }

    zoneImage = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
    juce::Graphics g (zoneImage);
    const int length = getLength();
    for (size_t i = 0; i < std::size (zones); ++i)
    {
        // Zone edges pass through the same square-law scale as the level, so the image lines up
        // with the lit part.
        const int from = i == 0 ? 0 : juce::roundToInt (meter.proportionOf (zones[i].fromDb) * (float) length);
        const int to = i + 1 < std::size (zones)
                           ? juce::roundToInt (meter.proportionOf (zones[i + 1].fromDb) * (float) length)
                           : length;
        g.setColour (juce::Colour (zones[i].colour));
        // Along the bar's direction, from its start (left, right, bottom or top).
        if (! meter.vertical)
            g.fillRect (meter.reversed ? length - to : from, 0, to - from, getHeight());
        else
            g.fillRect (0, meter.reversed ? from : length - to, getWidth(), to - from);
    }
}

void LevelComponent::drawZoneSpan (juce::Graphics& g, int from, int to) const
{
    const int length = getLength();
    from = juce::jlimit (0, length, from);
    to = juce::jlimit (0, length, to);
    if (to <= from || ! zoneImage.isValid())
        return;

    juce::Rectangle<int> area;
    if (! meter.vertical)
        area = { meter.reversed ? length - to : from, 0, to - from, getHeight() };
    else
        area = { 0, meter.reversed ? from : length - to, getWidth(), to - from };

    // Source and destination are the same rectangle, so the span shows the zone colours that
    // belong at those pixels rather than a stretched image.
    g.drawImage (zoneImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 area.getX(), area.getY(), area.getWidth(), area.getHeight());
}

void LevelComponent::paint (juce::Graphics& g)
{
    const int length = getLength();
    const float target = juce::jlimit (0.0f, 1.0f, meter.proportionOf (meter.levelDb));
    // The bar jumps up to a louder level at once but falls by at most 0.02 per repaint: going from
    // 0.5 toward 0.1 it shows 0.48.
    meter.displayed = juce::jmax (target, meter.displayed - fallPerRepaint);
    drawZoneSpan (g, 0, juce::roundToInt (meter.displayed * (float) length));

    if (meter.holdCounter > 0)
    {
        // The line's pixel is the last one a bar reaching the peak would light.
        const int peak = juce::roundToInt (juce::jlimit (0.0f, 1.0f, meter.proportionOf (meter.peakDb)) * (float) length);
        drawZoneSpan (g, peak - 1, peak);
    }
}

//==============================================================================
LevelMeter::LevelMeter (bool isVertical, bool isReversed)
    : vertical (isVertical), reversed (isReversed)
{
    levelComponent = std::make_unique<LevelComponent> (*this);
    addAndMakeVisible (*levelComponent);
}

float LevelMeter::proportionOf (float db) const noexcept
{
    const float span = std::abs (maxDb - minDb);
    if (span <= 0.0f)
        return 0.0f;
    // On -60..6 dB, -20 dB gives (40 / 66) squared, about 0.37; levels above the maximum give more
    // than 1 and the painter clamps them.
    const float ratio = std::abs (db - minDb) / span;
    return ratio * ratio;
}

void LevelMeter::setLevel (float linearGain)
{
    // Silence, gains below the scale and gains that are no number at all
    // show the scale's bottom; no logarithm of 0 is taken.
    const float floorGain = std::pow (10.0f, minDb * 0.05f);
    // With minDb at -60 the floor gain is 0.001; a gain of 0.5 reads about -6 dB.
    if (! std::isfinite (linearGain) || linearGain < floorGain)
        levelDb = minDb;
    else
        levelDb = 20.0f * std::log10 (linearGain);

    // A level above the held peak restarts the hold at 50; each later update counts down, and the
    // one after it reaches 0 drops the peak to the bottom, hiding the line.
    if (levelDb > peakDb)
    {
        peakDb = levelDb;
        holdCounter = holdUpdates;
    }
    else if (holdCounter < 1)
        peakDb = minDb;
    else
        --holdCounter;

    repaint();
}

void LevelMeter::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff5e6569));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 1.0f);
}

void LevelMeter::resized()
{
    levelComponent->setBounds (getLocalBounds().reduced (border));
}

//==============================================================================
StereoMeter::StereoMeter()
{
    for (auto& meter : meters)
    {
        meter = std::make_unique<LevelMeter> (false, false);
        addAndMakeVisible (*meter);
    }
}

void StereoMeter::setLevel (int channel, float linearGain)
{
    if (channel == 0 || channel == 1)
        meters[(size_t) channel]->setLevel (linearGain);
}

void StereoMeter::resized()
{
    // Two bars of equal height with the left meter's border width between them.
    const int a = (getHeight() - meters[0]->border) / 2;
    meters[0]->setBounds (0, 0, getWidth(), a);
    meters[1]->setBounds (0, getHeight() - a, getWidth(), a);
}
}
