#include "EditorArt.h"

#include <cmath>

namespace talvora::art
{
namespace
{
const juce::Colour accent (0xffe9a347);
const juce::Colour lightText (0xffd3d3d3);
const juce::Colour buttonGrey (0xff8f9194);
const juce::Colour barTop (0xff3a3b3e), barBottom (0xff232426);

juce::Font boldFont (const juce::Typeface::Ptr& face, float height)
{
    if (face != nullptr)
        return juce::Font (face).withHeight (height);
    return juce::Font (height, juce::Font::bold);
}

/** A recess: darker inside, shadow along the top and left inner edges, a
    highlight along the bottom and right ones (light from the top left). */
void paintWell (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill)
{
    g.setColour (fill);
    g.fillRoundedRectangle (area, corner);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawRoundedRectangle (area.translated (0.0f, 0.5f * over).reduced (0.5f * over), corner, 1.0f * over);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawRoundedRectangle (area.expanded (0.5f * over).translated (0.0f, 0.5f * over), corner, 0.8f * over);
}

/** A raised key of the header: a soft shadow, a rounded body lit from the
    top left and a thin dark edge. */
void paintKey (juce::Graphics& g, juce::Rectangle<float> body, float corner)
{
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (body.translated (0.6f * over, 1.0f * over), corner);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff55575b), body.getX(), body.getY(),
                                             juce::Colour (0xff2b2c2f), body.getX(), body.getBottom(), false));
    g.fillRoundedRectangle (body, corner);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawHorizontalLine (juce::roundToInt (body.getY() + 1.0f * over), body.getX() + corner, body.getRight() - corner);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (body, corner, 0.8f * over);
}

enum class Icon { list, panel, gear, up, down };

void paintIcon (juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour)
{
    g.setColour (colour);
    const auto c = area.getCentre();
    const float s = juce::jmin (area.getWidth(), area.getHeight());
    switch (icon)
    {
        case Icon::list:
            // Three rows of a list, each with a bullet.
            for (int i = -1; i <= 1; ++i)
            {
                const float y = c.y + (float) i * s * 0.26f;
                g.fillEllipse (juce::Rectangle<float> (s * 0.12f, s * 0.12f).withCentre ({ c.x - s * 0.38f, y }));
                g.fillRoundedRectangle (c.x - s * 0.24f, y - s * 0.05f, s * 0.66f, s * 0.10f, s * 0.05f);
            }
            break;
        case Icon::panel:
            // Three faders of a front panel with their caps at different heights.
            for (int i = -1; i <= 1; ++i)
            {
                const float x = c.x + (float) i * s * 0.34f;
                g.fillRect (x - s * 0.03f, c.y - s * 0.4f, s * 0.06f, s * 0.8f);
                const float capY = c.y + (float) (i == 0 ? -1 : (i < 0 ? 1 : 0)) * s * 0.22f;
                g.fillRoundedRectangle (x - s * 0.12f, capY - s * 0.07f, s * 0.24f, s * 0.14f, s * 0.04f);
            }
            break;
        case Icon::gear:
        {
            juce::Path gear;
            const int teeth = 8;
            const float outer = s * 0.42f, inner = s * 0.31f;
            for (int i = 0; i < teeth * 4; ++i)
            {
                const float angle = juce::MathConstants<float>::twoPi * (float) i / (float) (teeth * 4);
                const float r = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
                const auto p = c.getPointOnCircumference (r, angle);
                if (i == 0) gear.startNewSubPath (p); else gear.lineTo (p);
            }
            gear.closeSubPath();
            gear.addEllipse (juce::Rectangle<float> (s * 0.28f, s * 0.28f).withCentre (c));
            gear.setUsingNonZeroWinding (false);
            g.fillPath (gear);
            break;
        }
        case Icon::up:
        case Icon::down:
        {
            const float dir = icon == Icon::up ? -1.0f : 1.0f;
            juce::Path arrow;
            arrow.addTriangle (c.x - s * 0.42f, c.y - dir * s * 0.22f,
                               c.x + s * 0.42f, c.y - dir * s * 0.22f,
                               c.x, c.y + dir * s * 0.26f);
            g.fillPath (arrow);
            break;
        }
    }
}

juce::Image paintButton (int width, int height, Icon icon, bool on)
{
    auto big = canvas (width, height);
    juce::Graphics g (big);
    const auto body = juce::Rectangle<float> ((float) width * over, (float) height * over).reduced (1.5f * over);
    paintKey (g, body, 3.0f * over);
    // The arrows of the low buttons fill more of their key than the square icons.
    const bool arrow = icon == Icon::up || icon == Icon::down;
    const auto iconArea = (arrow ? body.reduced (body.getWidth() * 0.3f, body.getHeight() * 0.12f)
                                 : body.reduced (body.getHeight() * 0.22f)).translated (0.0f, -0.3f * over);
    paintIcon (g, icon, iconArea, on ? accent : lightText);
    return downscale (big, width, height);
}

juce::Image paintLight (bool on)
{
    auto big = canvas (8, 8);
    juce::Graphics g (big);
    const auto area = juce::Rectangle<float> (8.0f * over, 8.0f * over).reduced (0.5f * over);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillEllipse (area);
    const auto lens = area.reduced (1.0f * over);
    const juce::Colour centre = on ? accent.brighter (0.5f) : juce::Colour (0xff4a4336);
    const juce::Colour rim = on ? accent.darker (0.2f) : juce::Colour (0xff2a2620);
    g.setGradientFill (juce::ColourGradient (centre, lens.getCentreX() - 0.8f * over, lens.getCentreY() - 0.8f * over,
                                             rim, lens.getRight(), lens.getBottom(), true));
    g.fillEllipse (lens);
    return downscale (big, 8, 8);
}

juce::Image paintMakerLogo (const juce::Typeface::Ptr& face)
{
    auto big = canvas (102, 35);
    juce::Graphics g (big);
    const auto area = juce::Rectangle<float> (102.0f * over, 35.0f * over);
    g.setFont (boldFont (face, 24.0f * over));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawText ("Mirsk", area.translated (0.8f * over, 1.0f * over), juce::Justification::centred, false);
    g.setColour (buttonGrey);
    g.drawText ("Mirsk", area, juce::Justification::centred, false);
    return downscale (big, 102, 35);
}

juce::Image paintHeaderBackground (const juce::Typeface::Ptr& face)
{
    constexpr int width = 980, height = 93;
    auto big = canvas (width, height);
    juce::Graphics g (big);
    const auto all = juce::Rectangle<float> ((float) width * over, (float) height * over);

    g.setGradientFill (juce::ColourGradient (barTop, 0.0f, 0.0f, barBottom, 0.0f, 90.0f * over, false));
    g.fillRect (all);
    // Fine brushed lines across the bar.
    for (int y = 0; y < height * (int) over; y += 3)
    {
        g.setColour (juce::Colours::white.withAlpha ((y / 3) % 2 == 0 ? 0.018f : 0.0f));
        g.fillRect (0.0f, (float) y, all.getWidth(), 1.0f);
    }
    // A light edge along the top, a dark one along the bottom of the shown 90 rows.
    g.setColour (juce::Colours::white.withAlpha (0.14f));
    g.fillRect (0.0f, 0.0f, all.getWidth(), 1.0f * over);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillRect (0.0f, 89.0f * over, all.getWidth(), 4.0f * over);

    auto s = [] (float x, float y, float w, float h) { return juce::Rectangle<float> (x * over, y * over, w * over, h * over); };

    // The product logo inside the about area (3, 27, 251, 39).
    const auto logo = s (14.0f, 27.0f, 240.0f, 39.0f);
    g.setFont (boldFont (face, 38.0f * over));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawText ("Talvora", logo.translated (1.0f * over, 1.5f * over), juce::Justification::centredLeft, false);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffeeeeee), 0.0f, logo.getY(),
                                             juce::Colour (0xffb4b6b9), 0.0f, logo.getBottom(), false));
    g.drawText ("Talvora", logo, juce::Justification::centredLeft, false);
    // One accent: a short line under the word.
    g.setColour (accent);
    g.fillRoundedRectangle (s (16.0f, 66.0f, 42.0f, 2.0f), 1.0f * over);

    // Wells behind the preset row, the meter and the MIDI light.
    const juce::Colour wellFill (0xff1b1c1e);
    paintWell (g, s (290.0f, 28.0f, 396.0f, 54.0f), 5.0f * over, wellFill);
    paintWell (g, s (756.0f, 28.0f, 93.0f, 36.0f), 4.0f * over, wellFill);
    paintWell (g, s (476.0f, 9.0f, 16.0f, 16.0f), 8.0f * over, wellFill);

    // "MIDI" beside the light in small type.
    g.setFont (boldFont (face, 9.0f * over));
    g.setColour (lightText.withAlpha (0.6f));
    g.drawText ("MIDI", s (440.0f, 10.0f, 32.0f, 14.0f), juce::Justification::centredRight, false);

    return downscale (big, width, height);
}

/** The groups of controls on the front plate, each a slightly raised field. */
const juce::Rectangle<float> plateFields[] = {
    { 10, 5, 252, 113 },  { 268, 5, 70, 113 },  { 344, 5, 254, 113 }, { 604, 5, 290, 113 }, { 900, 5, 70, 113 },
    { 10, 122, 318, 113 }, { 334, 122, 128, 113 }, { 468, 122, 218, 113 }, { 690, 122, 280, 113 },
    { 10, 239, 430, 175 }, { 540, 239, 430, 175 },
    { 10, 418, 654, 106 }, { 670, 418, 200, 106 }, { 874, 418, 96, 106 },
};

/** The end pieces of the keyboard bar (89 high): the header's bar colours
    with its brushed lines; the left one (98 wide) holds a well for the pitch
    wheel and, beside the three wheel buttons, marks for top, centre and
    bottom; the right one (96 wide) a well for the voice count. */
juce::Image paintKeyboardSide (bool left)
{
    const int width = left ? 98 : 96, height = 89;
    auto big = canvas (width, height);
    juce::Graphics g (big);
    const auto all = juce::Rectangle<float> ((float) width * over, (float) height * over);

    g.setGradientFill (juce::ColourGradient (barTop, 0.0f, 0.0f, barBottom, 0.0f, all.getHeight(), false));
    g.fillRect (all);
    g.setColour (juce::Colours::white.withAlpha (0.025f));
    for (int y = 0; y < height * (int) over; y += 3)
        g.fillRect (0.0f, (float) y, all.getWidth(), 1.0f);

    auto px = [] (float x, float y, float w, float h) { return juce::Rectangle<float> (x * over, y * over, w * over, h * over); };
    if (left)
    {
        // The wheel sits at (27, 4, 14, 79) of this image.
        paintWell (g, px (22.0f, 1.0f, 24.0f, 86.0f), 4.0f * over, juce::Colour (0xff1b1c1e));
        const float markX = 84.0f;
        const float centres[] = { 15.5f, 45.5f, 76.5f };
        for (int i = 0; i < 3; ++i)
        {
            const auto area = px (markX, centres[i] - 4.0f, 8.0f, 8.0f);
            if (i == 1)
            {
                g.setColour (buttonGrey);
                g.fillRect (area.withSizeKeepingCentre (area.getWidth(), 2.0f * over));
            }
            else
            {
                paintIcon (g, i == 0 ? Icon::up : Icon::down, area, buttonGrey);
            }
        }
    }
    else
    {
        // The voice readout sits at (16..78, 24..42) of this image.
        paintWell (g, px (14.0f, 22.0f, 68.0f, 22.0f), 3.0f * over, juce::Colour (0xff1b1c1e));
    }

    // A dark seam where the piece meets the keyboard.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (left ? all.getWidth() - 1.0f * over : 0.0f, 0.0f, 1.0f * over, all.getHeight());
    // Opaque to the last pixel: the resampler leaves the outer edges a little
    // transparent, and these pieces end the editor on both sides.
    return downscale (big, width, height).convertedToFormat (juce::Image::RGB);
}

juce::Image paintFrontPlate (const juce::Typeface::Ptr& face)
{
    constexpr int width = 980, height = 529;
    auto big = canvas (width, height);
    juce::Graphics g (big);
    const auto all = juce::Rectangle<float> ((float) width * over, (float) height * over);

    // The plate: a mid grey face, darker towards the bottom.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8a8c90), 0.0f, 0.0f,
                                             juce::Colour (0xff76787c), 0.0f, all.getHeight(), false));
    g.fillRect (all);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (0.0f, 0.0f, all.getWidth(), 1.0f * over);

    for (auto field : plateFields)
    {
        const auto area = juce::Rectangle<float> (field.getX() * over, field.getY() * over,
                                                  field.getWidth() * over, field.getHeight() * over);
        const float corner = 4.0f * over;
        g.setColour (juce::Colours::black.withAlpha (0.28f));
        g.fillRoundedRectangle (area.translated (0.8f * over, 1.2f * over), corner);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffc1c3c6), area.getX(), area.getY(),
                                                 juce::Colour (0xffaeb0b3), area.getX(), area.getBottom(), false));
        g.fillRoundedRectangle (area, corner);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.drawHorizontalLine (juce::roundToInt (area.getY() + 1.0f * over), area.getX() + corner, area.getRight() - corner);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawRoundedRectangle (area, corner, 0.6f * over);
    }

    // Between the two envelopes: the product's name, engraved.
    const auto name = juce::Rectangle<float> (440.0f * over, 300.0f * over, 100.0f * over, 50.0f * over);
    g.setFont (boldFont (face, 17.0f * over));
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawText ("Talvora", name.translated (0.0f, 1.0f * over), juce::Justification::centred, false);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawText ("Talvora", name, juce::Justification::centred, false);

    return downscale (big, width, height);
}
/** The about window's picture (600 x 401): the windows' navy, deepening
    downwards with a soft light behind the title, a short accent line under
    the version and, along the foot, the delay cloud: four groups of eight
    echoes fading away from the source, over faint rings spreading out. */
juce::Image paintAboutBackground()
{
    constexpr int width = 600, height = 401;
    auto big = canvas (width, height);
    juce::Graphics g (big);
    const auto all = juce::Rectangle<float> ((float) width * over, (float) height * over);
    auto s = [] (float x, float y, float w, float h) { return juce::Rectangle<float> (x * over, y * over, w * over, h * over); };

    const juce::Colour navy (0xff0e345a), deep (0xff071b30);
    g.setGradientFill (juce::ColourGradient (navy, 0.0f, 0.0f, deep, 0.0f, all.getHeight(), false));
    g.fillRect (all);
    juce::ColourGradient glow (juce::Colours::white.withAlpha (0.07f), 300.0f * over, 40.0f * over,
                               juce::Colours::white.withAlpha (0.0f), 300.0f * over, 260.0f * over, true);
    g.setGradientFill (glow);
    g.fillRect (all);

    // Rings spreading out from the source at the lower left.
    const juce::Point<float> source (60.0f * over, 372.0f * over);
    for (int ring = 1; ring <= 9; ++ring)
    {
        const float radius = (float) ring * 62.0f * over;
        g.setColour (juce::Colours::white.withAlpha (0.05f - 0.004f * (float) ring));
        g.drawEllipse (source.x - radius, source.y - radius, radius * 2.0f, radius * 2.0f, 0.8f * over);
    }

    // The echoes: each group further from the source, lower and fainter.
    for (int group = 0; group < 4; ++group)
        for (int tap = 0; tap < 8; ++tap)
        {
            const float step = (float) (group * 8 + tap);
            const float x = 60.0f + 15.5f * step + 6.0f * (float) group;
            const float y = 372.0f - 10.0f * std::sin ((float) tap / 7.0f * juce::MathConstants<float>::pi)
                            + 2.5f * (float) group;
            const float size = 7.0f - 0.15f * step;
            const float alpha = 0.55f - 0.014f * step;
            g.setColour (lightText.withAlpha (alpha));
            g.fillEllipse (s (x - size * 0.5f, y - size * 0.5f, size, size));
        }
    g.setColour (lightText.withAlpha (0.8f));
    g.fillEllipse (s (54.0f, 366.0f, 12.0f, 12.0f));

    // A light edge along the top, one accent under the version.
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.fillRect (0.0f, 0.0f, all.getWidth(), 1.0f * over);
    g.setColour (accent);
    g.fillRoundedRectangle (s (276.0f, 52.0f, 48.0f, 2.0f), 1.0f * over);

    return downscale (big, width, height);
}
}

juce::Array<NamedImage> paintEditorImages (const juce::File& boldFontFile)
{
    juce::Typeface::Ptr face;
    juce::MemoryBlock data;
    if (boldFontFile.loadFileAsData (data) && data.getSize() > 0)
        face = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());

    juce::Array<NamedImage> images;
    auto add = [&images] (const char* name, juce::Image image) { images.add ({ name, std::move (image) }); };
    add ("header_background", paintHeaderBackground (face));
    add ("midi_light_off", paintLight (false));
    add ("midi_light_on", paintLight (true));
    add ("presets_button", paintButton (33, 30, Icon::list, false));
    add ("presets_button_on", paintButton (33, 30, Icon::list, true));
    add ("editor_button", paintButton (33, 30, Icon::panel, false));
    add ("editor_button_on", paintButton (33, 30, Icon::panel, true));
    add ("previous_button", paintButton (33, 15, Icon::up, false));
    add ("next_button", paintButton (33, 15, Icon::down, false));
    add ("settings_button", paintButton (33, 30, Icon::gear, false));
    add ("maker_logo", paintMakerLogo (face));
    add ("front_plate", paintFrontPlate (face));
    add ("keyboard_left", paintKeyboardSide (true));
    add ("keyboard_right", paintKeyboardSide (false));
    add ("about_background", paintAboutBackground());
    return images;
}
}
