/*
 * A reusable one-knob panel and three fixed setups of it, each passing a caption, an engine id, a
 * knob style and a tooltip to the shared constructor.
 */
#include "ui/editor/panels/SingleKnobPanels.h"

namespace talvora
{
SingleKnobPanel::SingleKnobPanel (const juce::String& captionText, int id, const juce::String& style,
                                  const juce::String& tooltip)
{
    caption = makeCaption (captionText);
    // Sub-index -1 and an 80-pixel value box; the 53 by 80 panel holds one 42-wide knob at x 6.
    knob = makeKnob (style, 80, id, -1, tooltip);
    setSize (53, 80);
}

void SingleKnobPanel::resized()
{
    knob->setBounds (6, 18, 42, 52);
    caption->setBounds (6, 0, 42, 20);
}

VCOMix::VCOMix()
    : SingleKnobPanel ("MIX", 57, "Red", "Mix the amount between VCO-1 and VCO-2.")
{
}

GlideComponent::GlideComponent()
    : SingleKnobPanel ("GLIDE", 106, "Red", "Change the glide time.")
{
}

TalvMix::TalvMix()
    : SingleKnobPanel ("MIX", 3, "Yellow",
                       "The Mix knob allows you to mix the two methods of synthesis that the synthesizer "
                       "provides. 100% means you hear only Talvora")
{
}
}
