#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace talvora
{
/** The look-and-feel every component of the editor draws with: a fixed
    colour table, silent native alert windows, Quicksand and Open Sans from
    the embedded fonts, ring buttons, image slider tracks and thumbs, image
    text boxes and a grey gradient behind popup menus. Everything not
    overridden here is JUCE's LookAndFeel_V3. */
class MLookAndFeel : public juce::LookAndFeel_V3
{
public:
    MLookAndFeel();
    ~MLookAndFeel() override;

    /** The slider text box: an image behind the text, no fill, no outline,
        a light-grey veil when disabled; the mouse wheel over it does nothing. */
    class SliderLabelComp : public juce::Label
    {
    public:
        explicit SliderLabelComp (juce::Image backgroundImage);

        void paint (juce::Graphics&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

    protected:
        virtual juce::Colour getTextColour() const { return juce::Colour (0xff292623); }

    private:
        juce::Image background;
    };

    // LookAndFeel
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    void playAlertSound() override {}

    // Buttons
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOver, bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown) override;

    // File browser and tree view (V3 already draws the tree's open/closed
    // triangle the way this look wants it)
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&,
                             const juce::String& filename, juce::Image* icon,
                             const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex,
                             juce::DirectoryContentsDisplayComponent&) override;
    bool areLinesDrawnForTreeView (juce::TreeView&) override { return false; }
    int getTreeViewIndentSize (juce::TreeView&) override { return 20; }

    // Popup menus
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    // Sliders
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height,
                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                     const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height,
                                float sliderPos, float minSliderPos, float maxSliderPos,
                                const juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    // Tabs
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

protected:
    /** The popup background: a rounded rectangle (corner 3) with a vertical gradient. */
    static void fillPopupBackground (juce::Graphics&, int width, int height, juce::Colour top, juce::Colour bottom);
    /** The toggle button with a caption colour of the caller's choice. */
    void paintToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown,
                            juce::Colour captionColour);
    /** Copies the slider's text-box colours onto a new text box and sets its font and justification. */
    static juce::Label* styleSliderTextBox (juce::Label* box, juce::Slider&);
};

/** Makes the look-and-feel JUCE's default (null: JUCE's own) and empties
    JUCE's typeface cache, which otherwise keeps the faces the previous
    default chose. */
void setDefaultLookAndFeel (juce::LookAndFeel* lookAndFeel);

/** An embedded image through JUCE's image cache (decoded once, shared);
    invalid when the data cannot be decoded. */
juce::Image getEmbeddedImage (const void* data, int size);
}
