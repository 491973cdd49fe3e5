/*
 * Dark variant of MLookAndFeel: the constructor recolours the popup menus, and each override hands
 * its dark colours, or its black-image slider label, to the shared helpers of the base class.
 */
#include "ui/widgets/MDarkLookAndFeel.h"

#include "BinaryData.h"

namespace talvora
{
MDarkLookAndFeel::MDarkLookAndFeel()
{
    const juce::Colour darkGrey (0xff555555);
    setColour (juce::PopupMenu::backgroundColourId, darkGrey);
    // Brightening twice by 0.4 makes the highlighted row clearly lighter than the grey background,
    // so its black text stays readable.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, darkGrey.brighter (0.4f).brighter (0.4f));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::black);
    setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    setColour (juce::PopupMenu::headerTextColourId, juce::Colours::white);
}

MDarkLookAndFeel::SliderLabelComp::SliderLabelComp()
    : MLookAndFeel::SliderLabelComp (getEmbeddedImage (BinaryData::value_window_black_png,
                                                       BinaryData::value_window_black_pngSize))
{
}

void MDarkLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    fillPopupBackground (g, width, height, juce::Colour (0xff555555), juce::Colour (0xff3a3a3a));
}

void MDarkLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown)
{
    paintToggleButton (g, button, isMouseOver, isButtonDown, juce::Colours::black);
}

juce::Label* MDarkLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The light-grey text colour is set after the shared styling, and it is the colour
    // SliderLabelComp::getTextColour reads back through findColour.
    auto* box = styleSliderTextBox (new SliderLabelComp(), slider);
    box->setColour (juce::Label::textColourId, juce::Colours::lightgrey);
    return box;
}
}
