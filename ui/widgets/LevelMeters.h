#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace talvora
{
class LevelMeter;

/** The lit part of one meter: a slice of a cached four-zone bar image (dark
    green, light green, amber, red) and a one-pixel peak line. */
class LevelComponent : public juce::Component
{
public:
    explicit LevelComponent (LevelMeter& meter);

    /** Rebuilds the zone image at the current size; the owner calls it after
        changing the meter's scale. */
    void createBackgroundImage();

    void paint (juce::Graphics&) override;
    void resized() override { createBackgroundImage(); }

private:
    /** Draws the part of the zone image that lies `from` pixels .. `to` pixels
        from the bar's start. */
    void drawZoneSpan (juce::Graphics&, int from, int to) const;
    int getLength() const noexcept;

    LevelMeter& meter;
    juce::Image zoneImage;
};

/** One channel's meter: decibels on a square-law scale, a bar that rises at
    once and falls by at most 0.02 of its length per repaint, and a peak held
    for 50 updates. */
class LevelMeter : public juce::Component
{
public:
    LevelMeter (bool vertical, bool reversed);

    /** A new gain: level and held peak follow, then the meter repaints. */
    void setLevel (float linearGain);
    /** Where a level in dB sits along the bar, 0..1 for levels on the scale. */
    float proportionOf (float db) const noexcept;

    LevelComponent& getLevelComponent() noexcept { return *levelComponent; }

    void paint (juce::Graphics&) override;
    void resized() override;

    const bool vertical, reversed;
    float minDb = -60.0f, maxDb = 6.0f;
    float levelDb = -60.0f, peakDb = -60.0f;
    int holdUpdates = 50, holdCounter = 0;
    /** The proportion of the bar shown, 0..1; the level component moves it. */
    float displayed = 0.0f;
    int border = 1;

private:
    std::unique_ptr<LevelComponent> levelComponent;
};

/** Two horizontal meters growing from the left, the left channel above the right one. */
class StereoMeter : public juce::Component
{
public:
    StereoMeter();

    /** Channel 0 is the left meter, 1 the right. */
    void setLevel (int channel, float linearGain);
    LevelMeter& getMeter (int channel) noexcept { return *meters[(size_t) channel]; }

    void resized() override;

private:
    std::array<std::unique_ptr<LevelMeter>, 2> meters;
};
}
