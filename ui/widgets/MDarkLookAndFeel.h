#pragma once

#include "ui/widgets/MLookAndFeel.h"

namespace talvora
{
/** The dark variant: dark popup menus with white text, black toggle
    captions and black slider text boxes with light-grey text. */
class MDarkLookAndFeel : public MLookAndFeel
{
public:
    MDarkLookAndFeel();

    class SliderLabelComp : public MLookAndFeel::SliderLabelComp
    {
    public:
        SliderLabelComp();

    protected:
        juce::Colour getTextColour() const override { return findColour (juce::Label::textColourId); }
    };

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
};
}
