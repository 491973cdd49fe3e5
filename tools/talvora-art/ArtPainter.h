#pragma once

#include <juce_graphics/juce_graphics.h>

namespace talvora::art
{
/** The look of one knob film strip: the accent of its value arc, whether the
    arc grows from 12 o'clock both ways (pan), and the cap's tone. */
struct KnobStyle
{
    juce::Colour accent;
    bool pan = false;
    bool disabled = false;
    bool darkCap = false;
};

// Everything is drawn at twice the size and scaled down with high-quality
// resampling, which gives clean anti-aliased edges at the real size.
constexpr float over = 2.0f;

/** A transparent image of twice the size. */
juce::Image canvas (int width, int height);
/** A canvas scaled down to the real size. */
juce::Image downscale (const juce::Image& big, int width, int height);

constexpr int knobFrameWidth = 38;
constexpr int knobFrameHeight = 40;
constexpr int knobFrames = 128;

/** One knob frame (38 x 40) at value 0..1; the pointer sweeps 300 degrees
    from 7 o'clock to 5 o'clock. */
juce::Image paintKnobFrame (const KnobStyle& style, float value);
/** The whole strip: 128 frames stacked top to bottom, frame = round (value x 127). */
juce::Image paintKnobStrip (const KnobStyle& style);

/** A flat box with a 1-px inner border; with an arrow at the right when asked. */
juce::Image paintBox (int width, int height, juce::Colour fill, juce::Colour border,
                      juce::Colour arrow, bool withArrow);
/** An inset groove along the longer side. */
juce::Image paintGroove (int width, int height, juce::Colour fill);
/** A small slider thumb in the knobs' grey. */
juce::Image paintThumb (int width, int height);
/** The round close button. */
juce::Image paintCloseBox (int width, int height);

/** Every image by its file name (the resource name less the "_png"). */
struct NamedImage
{
    juce::String fileName;
    juce::Image image;
};
juce::Array<NamedImage> paintResourceImages();
juce::Array<NamedImage> paintOtherImages();
}
