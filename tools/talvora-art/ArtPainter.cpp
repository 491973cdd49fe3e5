/*
 * Paints the editor's bitmaps in code and hands them out as named images: paintResourceImages
 * builds one list and paintOtherImages a second, each entry pairing a name with an image. Most
 * images are drawn on a canvas enlarged by the factor over and scaled back down at the end, so
 * curves and thin lines come out smoothed. Knobs are vertical strips of frames, each frame drawn
 * from the same KnobStyle with a value spread evenly from 0 to 1. Boxes and grooves are drawn at
 * their final size instead.
 */
#include "ArtPainter.h"

namespace talvora::art
{
// Scales a supersampled image back to the given size with high-quality resampling; callers pass
// the size they gave to canvas.
juce::Image downscale (const juce::Image& big, int width, int height)
{
    return big.rescaled (width, height, juce::Graphics::highResamplingQuality);
}

// Makes a cleared ARGB image whose sides are the requested ones times over, rounded to whole
// pixels; drawing code must therefore multiply its own coordinates by over too.
juce::Image canvas (int width, int height)
{
    return juce::Image (juce::Image::ARGB, juce::roundToInt ((float) width * over),
                        juce::roundToInt ((float) height * over), true);
}

namespace
{
const juce::Colour groove (0xff2c2c2e);
const juce::Colour shadow (0xff000000);
const juce::Colour lightText (0xffd3d3d3);
const juce::Colour darkText (0xff292623);

// Light comes from the top left for every image: highlights above, shadow
// below and to the right.
void paintCap (juce::Graphics& g, juce::Point<float> centre, float radius, const KnobStyle& style)
{
    // Soft shadow: a few widening rings of low alpha, offset down-right.
    for (int i = 4; i >= 1; --i)
    {
        // The loop runs from the widest ring (i = 4) to the narrowest, each at alpha 0.07, so
        // areas covered by more rings come out darker. Most of this is then hidden under the cap
        // body, leaving a rim of shadow at the lower right.
        const float grow = (float) i * 0.9f * over;
        g.setColour (shadow.withAlpha (0.07f));
        const float diameter = (radius + grow) * 2.0f;
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter)
                           .withCentre (centre.translated (1.2f * over, 1.6f * over)));
    }

    juce::Colour top = style.darkCap ? juce::Colour (0xff55575a) : juce::Colour (0xffc4c6c9);
    juce::Colour bottom = style.darkCap ? juce::Colour (0xff1f2022) : juce::Colour (0xff74777b);
    // A disabled style replaces both tones with flat grays whatever darkCap says.
    if (style.disabled)
    {
        top = juce::Colour (0xffa6a7a9);
        bottom = juce::Colour (0xff818285);
    }

    const auto body = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (top, body.getX(), body.getY(),
                                             bottom, body.getRight(), body.getBottom(), false));
    g.fillEllipse (body);

    // A slightly smaller face with the opposite slope reads as a raised rim.
    const auto face = body.reduced (radius * 0.16f);
    // The face gradient blends the two tones the other way round: darker at the top left, lighter
    // at the bottom right.
    g.setGradientFill (juce::ColourGradient (bottom.interpolatedWith (top, 0.35f), face.getX(), face.getY(),
                                             top.interpolatedWith (bottom, 0.25f), face.getRight(), face.getBottom(), false));
    g.fillEllipse (face);

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // The outline width scales with over, so it stays about 0.8 pixels once the image is
    // downscaled.
    g.drawEllipse (body, 0.8f * over);
}

void paintPointer (juce::Graphics& g, juce::Point<float> centre, float radius, float angle, const KnobStyle& style)
{
    // The pointer runs from 0.28 to 0.86 of the cap radius. It does not reach the centre, and it
    // stays inside the cap edge.
    const auto inner = centre.getPointOnCircumference (radius * 0.28f, angle);
    const auto outer = centre.getPointOnCircumference (radius * 0.86f, angle);
    const juce::Line<float> line (inner, outer);

    // A dark outline under the light line keeps it readable on either cap tone.
    g.setColour (juce::Colours::black.withAlpha (style.disabled ? 0.3f : 0.6f));
    g.drawLine (line, 3.4f * over);
    g.setColour (style.disabled ? juce::Colour (0xffd8d8d8) : juce::Colour (0xfff6f6f6));
    g.drawLine (line, 1.8f * over);
}

void paintArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
               juce::Colour colour, float thickness)
{
    // A zero-length sweep draws nothing. For example, a non-pan knob at value 0 has from and to
    // both at the start angle.
    if (std::abs (to - from) < 0.001f)
        return;
    juce::Path arc;
    // The angles are put in order because a pan arc turning left of centre has to below from.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, juce::jmin (from, to), juce::jmax (from, to), true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}
}

juce::Image paintKnobFrame (const KnobStyle& style, float value)
{
    auto big = canvas (knobFrameWidth, knobFrameHeight);
    juce::Graphics g (big);

    // The knob sweeps 300 degrees, with 0 at 12 o'clock and clockwise positive. Value 0 gives
    // -150, 0.5 gives 0 and 1 gives +150 degrees; values outside 0..1 are clamped.
    const float startAngle = juce::degreesToRadians (-150.0f);
    const float endAngle = juce::degreesToRadians (150.0f);
    const float angle = startAngle + (endAngle - startAngle) * juce::jlimit (0.0f, 1.0f, value);

    // All geometry is given in final pixels and multiplied by over, because the drawing goes to
    // the enlarged canvas.
    const juce::Point<float> centre (19.0f * over, 19.5f * over);
    const float arcRadius = 16.0f * over;
    const float arcThickness = 3.0f * over;
    const float capRadius = 11.5f * over;

    // Layers are painted back to front: the full groove arc, then the accent arc, then the cap,
    // with the pointer last so it lies over the cap.
    paintArc (g, centre, arcRadius, startAngle, endAngle, groove, arcThickness);
    if (! style.disabled)
    {
        // A pan arc grows from 12 o'clock; the two frames beside the centre
        // (63 and 64) show none.
        const float from = style.pan ? 0.0f : startAngle;
        // The 1.5 degree dead zone is 0.005 of the 300 degree sweep. A pan value within 0.005 of
        // the middle therefore draws no accent arc.
        if (! style.pan || std::abs (angle) > juce::degreesToRadians (1.5f))
            paintArc (g, centre, arcRadius, from, angle, style.accent, arcThickness * 0.75f);
    }

    paintCap (g, centre, capRadius, style);
    paintPointer (g, centre, capRadius, angle, style);

    return downscale (big, knobFrameWidth, knobFrameHeight);
}

juce::Image paintKnobStrip (const KnobStyle& style)
{
    // The strip is not supersampled: each finished frame is placed at its final size. Frame i sits
    // at y = i times knobFrameHeight.
    juce::Image strip (juce::Image::ARGB, knobFrameWidth, knobFrameHeight * knobFrames, true);
    juce::Graphics g (strip);
    for (int frame = 0; frame < knobFrames; ++frame)
        g.drawImageAt (paintKnobFrame (style, (float) frame / (float) (knobFrames - 1)), 0, frame * knobFrameHeight);
    return strip;
}

juce::Image paintBox (int width, int height, juce::Colour fill, juce::Colour border,
                      juce::Colour arrow, bool withArrow)
{
    // Boxes are drawn at their own size so the border sits on the pixel grid.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);

    g.setGradientFill (juce::ColourGradient (fill.brighter (0.06f), 0.0f, 0.0f,
                                             fill.darker (0.06f), 0.0f, (float) height, false));
    g.fillRect (0, 0, width, height);
    g.setColour (border);
    // A one-pixel border drawn on the image's own edge; this only lands on whole pixels because
    // the image is not rescaled afterwards.
    g.drawRect (0, 0, width, height, 1);
    // An inner shadow line along the top reads as a slight inset.
    g.setColour (border.withAlpha (0.35f));
    g.fillRect (1, 1, width - 2, 1);

    if (withArrow)
    {
        // The arrow grows with the box height but is clamped to between 4 and 8 pixels. An 18-high
        // dropdown gets 6.48; the 30-high header would get 10.8 and is limited to 8.
        const float size = juce::jlimit (4.0f, 8.0f, (float) height * 0.36f);
        // The arrow's right tip lands at width - 4 - 0.15 × size, because cx sits 0.75 × size from
        // the edge and the tip reaches 0.6 × size beyond cx.
        const float cx = (float) width - 4.0f - size * 0.75f;
        const float cy = (float) height * 0.5f + size * 0.15f;
        juce::Path triangle;
        triangle.addTriangle (cx - size * 0.6f, cy - size * 0.35f,
                              cx + size * 0.6f, cy - size * 0.35f,
                              cx, cy + size * 0.4f);
        g.setColour (arrow);
        g.fillPath (triangle);
    }
    return image;
}

juce::Image paintGroove (int width, int height, juce::Colour fill)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // A square image counts as horizontal.
    const bool horizontal = width >= height;
    const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height);
    // A corner radius of half the shorter side makes the ends fully round, like a pill.
    const float corner = (float) juce::jmin (width, height) * 0.5f;

    g.setColour (fill);
    g.fillRoundedRectangle (area, corner);
    // Shadow on the upper or left inner edge, light on the opposite one.
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The edge lines cover only the straight middle part, from one rounded end to the other, so
    // they never stick out past the curves.
    if (horizontal)
        g.fillRect (corner, 0.0f, (float) width - 2.0f * corner, 1.0f);
    else
        g.fillRect (0.0f, corner, 1.0f, (float) height - 2.0f * corner);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    if (horizontal)
        g.fillRect (corner, (float) height - 1.0f, (float) width - 2.0f * corner, 1.0f);
    else
        g.fillRect ((float) width - 1.0f, corner, 1.0f, (float) height - 2.0f * corner);
    return image;
}

juce::Image paintThumb (int width, int height)
{
    auto big = canvas (width, height);
    juce::Graphics g (big);
    // The thumb is inset by one final pixel on every side so its outline is not clipped at the
    // image edge. Its corner radius is half the inset width.
    const auto body = juce::Rectangle<float> (0.0f, 0.0f, (float) width * over, (float) height * over).reduced (1.0f * over);
    const float corner = body.getWidth() * 0.5f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd0d2d5), body.getX(), body.getY(),
                                             juce::Colour (0xff6e7175), body.getRight(), body.getBottom(), false));
    g.fillRoundedRectangle (body, corner);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (body, corner, 0.8f * over);
    return downscale (big, width, height);
}

juce::Image paintCloseBox (int width, int height)
{
    auto big = canvas (width, height);
    juce::Graphics g (big);
    const auto area = juce::Rectangle<float> ((float) width * over, (float) height * over);
    const float diameter = juce::jmin (area.getWidth(), area.getHeight()) * 0.86f;
    // The disc is moved 2 final pixels toward the top left and its shadow 3 right and 4 down,
    // matching light from the top left. For 142 by 143 the diameter is 0.86 of the 142 side, times
    // over.
    const auto disc = juce::Rectangle<float> (diameter, diameter).withCentre (area.getCentre().translated (-2.0f * over, -2.0f * over));

    g.setColour (shadow.withAlpha (0.3f));
    g.fillEllipse (disc.translated (3.0f * over, 4.0f * over));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6a6c70), disc.getX(), disc.getY(),
                                             juce::Colour (0xff2e2f32), disc.getRight(), disc.getBottom(), false));
    g.fillEllipse (disc);
    g.setColour (juce::Colour (0xff8f9194));
    g.drawEllipse (disc.reduced (2.0f * over), 3.0f * over);

    // The cross fills the disc less 0.31 of the diameter on each side, so its arms span about 0.38
    // of the diameter.
    const auto cross = disc.reduced (diameter * 0.31f);
    g.setColour (lightText);
    const float stroke = diameter * 0.085f;
    g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, stroke);
    g.drawLine ({ cross.getTopRight(), cross.getBottomLeft() }, stroke);
    return downscale (big, width, height);
}

juce::Array<NamedImage> paintResourceImages()
{
    // Muted accents of about equal lightness, one per knob style; the
    // keyboard's orange is the accent of the black (header) knob.
    const juce::Colour red (0xffcf6a5e), green (0xff74b06a), yellow (0xffd6b04e), gray (0xffb4b8be),
                       env1 (0xff62a6d6), env2 (0xffb07fcf), orange (0xffe9a347);

    const juce::Colour lightBox (0xffe4e4e4), lightBorder (0xff8a8a8a);
    const juce::Colour darkBox (0xff2f2f31), darkBorder (0xff141414);

    juce::Array<NamedImage> images;
    // Each entry pairs a name with its image, and the list keeps the order in which images are
    // added here.
    auto add = [&images] (const char* name, juce::Image image) { images.add ({ name, std::move (image) }); };

    add ("value_window_black", paintBox (48, 20, darkBox, darkBorder, lightText, false));
    add ("dial_black", paintKnobStrip ({ orange, false, false, true }));
    add ("closebox", paintCloseBox (142, 143));
    add ("pitch_bg_cut2", paintGroove (6, 82, groove));
    add ("vol_slider_active", paintGroove (87, 7, orange.darker (0.2f)));
    add ("vol_slider_bg", paintGroove (87, 7, groove));
    add ("pitch_knob", paintThumb (12, 14));
    add ("vol_slider_knob", paintThumb (12, 12));
    add ("dropdown_tuning_wide", paintBox (283, 18, lightBox, lightBorder, juce::Colours::black, true));
    add ("dropdown", paintBox (72, 18, lightBox, lightBorder, juce::Colours::black, true));
    // The disabled dropdown is the normal box, darker and with a lighter border. Its arrow is kept
    // but faded to 35% opacity.
    add ("dropdown_disabled", paintBox (72, 18, lightBox.darker (0.15f), lightBorder.brighter (0.3f),
                                        juce::Colours::black.withAlpha (0.35f), true));
    add ("dropdown_header", paintBox (240, 30, darkBox, darkBorder, juce::Colours::white, true));
    add ("hsepkeyboardcut", paintGroove (980, 7, groove));
    add ("dial_disabled", paintKnobStrip ({ gray, false, true, false }));
    add ("dial_disabled_pan", paintKnobStrip ({ gray, true, true, false }));
    add ("dial_env1", paintKnobStrip ({ env1, false }));
    add ("dial_env1_pan", paintKnobStrip ({ env1, true }));
    add ("dial_env2", paintKnobStrip ({ env2, false }));
    add ("dial_env2_pan", paintKnobStrip ({ env2, true }));
    add ("dial_gray", paintKnobStrip ({ gray, false }));
    add ("dial_gray_pan", paintKnobStrip ({ gray, true }));
    add ("dial_green", paintKnobStrip ({ green, false }));
    add ("dial_green_pan", paintKnobStrip ({ green, true }));
    add ("dial_red", paintKnobStrip ({ red, false }));
    add ("dial_red_pan", paintKnobStrip ({ red, true }));
    add ("dial_yellow", paintKnobStrip ({ yellow, false }));
    add ("dial_yellow_pan", paintKnobStrip ({ yellow, true }));
    add ("value_window", paintBox (48, 19, lightBox, lightBorder, darkText, false));
    return images;
}

juce::Array<NamedImage> paintOtherImages()
{
    juce::Array<NamedImage> images;
    // The keyboard bar's own separator strip along its top edge.
    images.add ({ "keyboard_separator", paintGroove (980, 7, juce::Colour (0xff3a3a3c)) });
    return images;
}
}
