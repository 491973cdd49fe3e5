#include "PanelArt.h"

namespace talvora::art
{
namespace
{
/** A tab standing on the edge of its field: a raised grey body with rounded
    upper corners, lit from the top left, a soft shadow to the right and a
    thin dark outline; its lower edge is open towards the field below. */
juce::Image paintTab (int width, int height)
{
    auto big = canvas (width, height);
    juce::Graphics g (big);
    const float corner = 4.0f * over;
    const auto body = juce::Rectangle<float> ((float) width * over, (float) height * over)
                          .withTrimmedLeft (1.0f * over).withTrimmedRight (2.0f * over)
                          .withTrimmedTop (1.0f * over);

    juce::Path shape;
    shape.addRoundedRectangle (body.getX(), body.getY(), body.getWidth(), body.getHeight(),
                               corner, corner, true, true, false, false);

    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillPath (shape, juce::AffineTransform::translation (1.0f * over, 0.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb7b9bc), 0.0f, body.getY(),
                                             juce::Colour (0xff9fa1a4), 0.0f, body.getBottom(), false));
    g.fillPath (shape);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawHorizontalLine (juce::roundToInt (body.getY() + 1.0f * over), body.getX() + corner, body.getRight() - corner);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.strokePath (shape, juce::PathStrokeType (0.6f * over));
    return downscale (big, width, height);
}
}

juce::Array<NamedImage> paintPanelImages()
{
    juce::Array<NamedImage> images;
    images.add ({ "filter_tab_main", paintTab (66, 18) });
    images.add ({ "filter_tab_pre", paintTab (65, 18) });
    return images;
}
}
