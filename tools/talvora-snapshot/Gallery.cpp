/*
 * Builds one fixed 980 by 700 sheet that shows the widget kit in its styles for a still snapshot.
 * GalleryComponent's constructor puts every sample at absolute coordinates and sets its state
 * (ticked, disabled, selected) without notifications. Its paint() draws the grey fill and section
 * headings under the children. MenuSample, KnobSheet and ImageSheet paint by hand what is not
 * shown as live widgets, the last two from embedded images looked up by name through
 * resourceImage(). The dark samples share one MDarkLookAndFeel owned by the sheet, and the
 * engine-bound samples come from LiveWidgets.
 */
#include "Gallery.h"
#include "LiveWidgets.h"
#include "ui/widgets/MComboBox.h"
#include "ui/widgets/MDarkLookAndFeel.h"

#include "BinaryData.h"

namespace talvora::snapshot
{
namespace
{
const juce::Colour editorFill (0xff555555);

// Looks the resource up by its generated name; when there is none it returns an empty juce::Image
// instead of passing a null pointer on to getEmbeddedImage.
juce::Image resourceImage (const char* name)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (name, size);
    return data != nullptr ? getEmbeddedImage (data, size) : juce::Image();
}

/** Two popup menus drawn row by row through a look-and-feel. */
class MenuSample : public juce::Component
{
public:
    // The look-and-feel is held by reference, so it must outlive the sample; GalleryComponent
    // declares its dark look-and-feel before darkMenu for this.
    explicit MenuSample (juce::LookAndFeel& lf) : lookAndFeel (lf) { setSize (180, 150); }

    void paint (juce::Graphics& g) override
    {
        lookAndFeel.drawPopupMenuBackground (g, getWidth(), getHeight());
        const auto textColour = lookAndFeel.findColour (juce::PopupMenu::textColourId);
        int y = 4;
        // row() hands out full-width bands one under another: starting at 4, the six rows end at 4
        // + 27 + 20 + 20 + 8 + 20 + 20 = 119, inside the 150 pixel height.
        auto row = [&] (int height) { auto r = juce::Rectangle<int> (0, y, getWidth(), height); y += height; return r; };

        lookAndFeel.drawPopupMenuSectionHeader (g, row (27), "Section");
        // The booleans are isSeparator, isActive, isHighlighted, isTicked and hasSubMenu, so this
        // row is ticked, the next is highlighted with a shortcut, the 8 pixel row is a separator
        // and the Disabled row is inactive.
        lookAndFeel.drawPopupMenuItem (g, row (20), false, true, false, true, false, "Ticked", "", nullptr, &textColour);
        lookAndFeel.drawPopupMenuItem (g, row (20), false, true, true, false, false, "Highlighted", "Ctrl+H", nullptr, &textColour);
        lookAndFeel.drawPopupMenuItem (g, row (8), true, true, false, false, false, "", "", nullptr, &textColour);
        lookAndFeel.drawPopupMenuItem (g, row (20), false, false, false, false, false, "Disabled", "", nullptr, &textColour);
        lookAndFeel.drawPopupMenuItem (g, row (20), false, true, false, false, false, "Learn", "CC 7", nullptr, &textColour);
    }

private:
    juce::LookAndFeel& lookAndFeel;
};

/** Frames 0, 64 and 127 of every knob strip, one strip per row. */
class KnobSheet : public juce::Component
{
public:
    KnobSheet() { setSize (5 * 150, 3 * 48); }

    void paint (juce::Graphics& g) override
    {
        const char* styles[] = { "black", "gray", "gray_pan", "red", "red_pan", "green", "green_pan", "yellow",
                                 "yellow_pan", "env1", "env1_pan", "env2", "env2_pan", "disabled", "disabled_pan" };
        int index = 0;
        for (const char* style : styles)
        {
            // Each strip holds its frames stacked vertically, 38 by 40 pixels apiece, so frame n
            // starts at source y n * 40; frame 127 reads rows 5080 to 5119.
            const auto strip = resourceImage (("dial_" + juce::String (style) + "_png").toRawUTF8());
            // Five styles per row, 150 by 48 per cell: index 7, yellow, lands in column 2 of row
            // 1, at (300, 48).
            const int x = (index % 5) * 150, y = (index / 5) * 48;
            for (int f = 0; f < 3; ++f)
            {
                const int frame = f == 0 ? 0 : (f == 1 ? 64 : 127);
                // Three frames side by side take 3 * 38 = 114 pixels, the width the style name
                // below is centred in.
                g.drawImage (strip, x + f * 38, y, 38, 40, 0, frame * 40, 38, 40);
            }
            g.setColour (juce::Colours::lightgrey);
            g.setFont (juce::Font ("OpenSans", 10.0f, juce::Font::plain));
            g.drawText (style, x, y + 38, 114, 10, juce::Justification::centred);
            ++index;
        }
    }
};

/** The embedded images that are not knob strips, at their own sizes. */
class ImageSheet : public juce::Component
{
public:
    ImageSheet() { setSize (940, 110); }

    void paint (juce::Graphics& g) override
    {
        // Each image sits at a hand-chosen position at its natural size; only the close box is
        // scaled, its 142 by 143 source halved into 71 by 72.
        g.drawImageAt (resourceImage ("dropdown_tuning_wide_png"), 0, 0);
        g.drawImageAt (resourceImage ("dropdown_png"), 290, 0);
        g.drawImageAt (resourceImage ("dropdown_disabled_png"), 370, 0);
        g.drawImageAt (resourceImage ("dropdown_header_png"), 450, 0);
        g.drawImageAt (resourceImage ("value_window_png"), 700, 0);
        g.drawImageAt (resourceImage ("value_window_black_png"), 760, 0);
        g.drawImageAt (resourceImage ("vol_slider_bg_png"), 0, 40);
        g.drawImageAt (resourceImage ("vol_slider_active_png"), 100, 40);
        g.drawImageAt (resourceImage ("vol_slider_knob_png"), 200, 37);
        g.drawImageAt (resourceImage ("pitch_knob_png"), 220, 36);
        g.drawImageAt (resourceImage ("pitch_bg_cut2_png"), 250, 20);
        g.drawImageAt (resourceImage ("hsepkeyboardcut_png"), 0, 104);
        g.drawImage (resourceImage ("closebox_png"), 280, 20, 71, 72, 0, 0, 142, 143);
    }
};

class GalleryComponent : public juce::Component
{
public:
    GalleryComponent()
    {
        setSize (980, 700);
        // Children look up their look-and-feel through their parents, so the toggle and slider
        // added to darkPanel draw with the dark one while the other samples use the default.
        darkPanel.setLookAndFeel (&dark);

        place (ringOff, 20, 40, 16, 16);
        place (ringOn, 46, 40, 16, 16);
        // States are set with dontSendNotification so that nothing reacts while the sheet is being
        // built.
        ringOn.setToggleState (true, juce::dontSendNotification);
        place (wideButton, 76, 36, 70, 24);
        place (toggleOff, 170, 36, 120, 24);
        place (toggleOn, 290, 36, 120, 24);
        toggleOn.setToggleState (true, juce::dontSendNotification);
        place (toggleDisabled, 410, 36, 120, 24);
        toggleDisabled.setEnabled (false);

        place (darkPanel, 560, 30, 400, 100);
        darkPanel.addAndMakeVisible (darkToggle);
        darkToggle.setBounds (10, 8, 140, 24);
        darkToggle.setToggleState (true, juce::dontSendNotification);
        darkPanel.addAndMakeVisible (darkSlider);
        darkSlider.setBounds (10, 50, 260, 24);

        // The three horizontal sliders share one setup: 0 to 100 in steps of 1, shown at 62 with a
        // 48 by 19 text box on the right.
        for (auto* s : { &slider, &disabledSlider, &darkSlider })
        {
            s->setSliderStyle (juce::Slider::LinearHorizontal);
            s->setTextBoxStyle (juce::Slider::TextBoxRight, false, 48, 19);
            s->setRange (0.0, 100.0, 1.0);
            s->setValue (62.0, juce::dontSendNotification);
        }
        place (slider, 20, 100, 260, 24);
        place (disabledSlider, 20, 130, 260, 24);
        disabledSlider.setEnabled (false);
        vertical.setSliderStyle (juce::Slider::LinearVertical);
        vertical.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        vertical.setRange (-1.0, 1.0);
        place (vertical, 300, 70, 20, 100);

        tabs.addTab ("General", juce::Colour (0xff0e345a), -1);
        tabs.addTab ("Audio/MIDI", juce::Colour (0xff0e345a), -1);
        tabs.addTab ("About", juce::Colour (0xff0e345a), -1);
        tabs.setCurrentTabIndex (1);
        place (tabs, 340, 140, 360, 26);

        // One counter runs over all five boxes, so their IDs are 1-3, 4-6, 7-9, 10-12 and 13-15:
        // IDs 2, 5 and 11 pick Soft Pad and ID 9 picks Equal temperament. The empty box also takes
        // 13-15 before it is cleared.
        int id = 1;
        for (auto* box : { &presetBox, &narrowBox, &wideBox, &disabledBox, &emptyBox })
            for (const char* name : { "Init", "Soft Pad", "Equal temperament" })
                box->addItem (name, id++);
        emptyBox.clear();
        presetBox.setSelectedId (2, juce::dontSendNotification);
        narrowBox.setSelectedId (5, juce::dontSendNotification);
        wideBox.setSelectedId (9, juce::dontSendNotification);
        disabledBox.setSelectedId (11, juce::dontSendNotification);
        disabledBox.setEnabled (false);
        place (presetBox, 440, 200, 240, 30);
        place (narrowBox, 440, 245, 72, 18);
        place (disabledBox, 530, 245, 72, 18);
        place (emptyBox, 620, 245, 72, 18);
        place (wideBox, 440, 275, 283, 18);

        place (lightMenu, 20, 200, 180, 150);
        place (darkMenu, 220, 200, 180, 150);
        // The sheets set their own sizes in their constructors, which have run before this body
        // executes, so their sizes can be read here.
        place (knobs, 20, 380, knobs.getWidth(), knobs.getHeight());
        place (images, 20, 560, images.getWidth(), images.getHeight());
        place (live, 740, 200, live.getWidth(), live.getHeight());
    }

    ~GalleryComponent() override { darkPanel.setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (editorFill);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font ("Quicksand", 14.0f, juce::Font::bold));
        g.drawText ("Buttons and toggles", 20, 10, 300, 18, juce::Justification::left);
        g.drawText ("Sliders, text boxes and tabs", 20, 72, 300, 18, juce::Justification::left);
        g.drawText ("Popup menus", 20, 178, 300, 18, juce::Justification::left);
        g.drawText ("Combo boxes", 440, 178, 300, 18, juce::Justification::left);
        g.drawText ("Engine-bound widgets", 740, 178, 220, 18, juce::Justification::left);
        g.drawText ("Knobs: frames 0, 64 and 127", 20, 358, 300, 18, juce::Justification::left);
        g.drawText ("Images", 20, 538, 300, 18, juce::Justification::left);

        // darkPanel paints nothing of its own, so this light rectangle, drawn by the parent under
        // its children, is the backdrop the dark widgets appear on.
        g.setColour (juce::Colour (0xffd0d0d0));
        g.fillRect (darkPanel.getBounds());
    }

private:
    void place (juce::Component& c, int x, int y, int w, int h)
    {
        addAndMakeVisible (c);
        c.setBounds (x, y, w, h);
    }

    MDarkLookAndFeel dark;
    MComboBox presetBox { "Preset" }, narrowBox, wideBox, disabledBox, emptyBox;
    juce::TextButton ringOff, ringOn, wideButton { "Wide" };
    juce::ToggleButton toggleOff { "Toggle off" }, toggleOn { "Toggle on" }, toggleDisabled { "Disabled" };
    juce::Component darkPanel;
    juce::ToggleButton darkToggle { "Dark toggle" };
    juce::Slider slider, disabledSlider, darkSlider, vertical;
    juce::TabbedButtonBar tabs { juce::TabbedButtonBar::TabsAtTop };
    // lightMenu draws with whatever default look-and-feel is set when the gallery is made;
    // darkMenu uses dark, declared above it so it is constructed first and destroyed last.
    MenuSample lightMenu { juce::LookAndFeel::getDefaultLookAndFeel() }, darkMenu { dark };
    KnobSheet knobs;
    ImageSheet images;
    LiveWidgets live;
};
}

// The caller owns the sheet and every widget on it.
std::unique_ptr<juce::Component> createGallery()
{
    return std::make_unique<GalleryComponent>();
}
}
