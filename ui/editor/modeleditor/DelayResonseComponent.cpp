/*
 * Frames the arrival-time plot with a grey background, gives the display all of its bounds and
 * turns update into a rebuild of the plot.
 */
#include "ui/editor/modeleditor/DelayResonseComponent.h"

namespace talvora
{
DelayResonseComponent::DelayResonseComponent()
{
    addAndMakeVisible (display);
}

void DelayResonseComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffaaaaaa));
}

void DelayResonseComponent::resized()
{
    display.setBounds (getLocalBounds());
}

void DelayResonseComponent::update()
{
    display.rebuild();
}
}
