// The look-and-feels: colour table, typeface rule, thumb radius, embedded
// resources, and the pixels of ring buttons, popup backgrounds and text boxes.

#include "support/Pixels.h"
#include <juce_audio_utils/juce_audio_utils.h>
#include "ui/widgets/EmbeddedTypefaces.h"
#include "ui/widgets/MDarkLookAndFeel.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
// Checks MLookAndFeel and MDarkLookAndFeel: colour tables, the typeface chosen for a font name and
// style, the fallback when an embedded face is gone, slider thumb radius and track bar, the
// embedded resource list, and the pixels of ring buttons, popup backgrounds and slider text boxes.
// The DefaultLookAndFeel fixture makes a light look-and-feel JUCE's default for one test, so fonts
// and components made inside that test resolve through it. Its destructor body clears the default
// before the member is destroyed. Plain TESTs build their own instances and call them directly.
struct DefaultLookAndFeel : ::testing::Test
{
    MLookAndFeel lookAndFeel;
    DefaultLookAndFeel() { setDefaultLookAndFeel (&lookAndFeel); }
    ~DefaultLookAndFeel() override { setDefaultLookAndFeel (nullptr); }
};

juce::String hex (juce::Colour c)
{
    // toDisplayString (true) includes alpha, so Colour (0xff8f9194) becomes "0xff8f9194";
    // comparing strings prints readable values on failure.
    return "0x" + c.toDisplayString (true).toLowerCase();
}
}

TEST (LookAndFeelColours, LightAndDarkTablesEndAtTheirLastEntries)
{
    struct Row { int id; juce::uint32 light, dark; };
    // Ids set twice (scroll bar, progress bar) keep the later value; derived
    // colours are JUCE's brighter (0.4) and darker (0.4).
    const Row rows[] = {
        { juce::TextButton::buttonColourId, 0xff8f9194, 0xff8f9194 },
        { juce::TextButton::buttonOnColourId, 0xffc5c6c8, 0xffc5c6c8 },
        { juce::ScrollBar::thumbColourId, 0xffd3d3d3, 0xffd3d3d3 },
        { juce::ScrollBar::backgroundColourId, 0x00000000, 0x00000000 },
        { juce::Slider::thumbColourId, 0xff808080, 0xff808080 },
        { juce::Slider::trackColourId, 0x7f5e6569, 0x7f5e6569 },
        { juce::Slider::textBoxOutlineColourId, 0xff808080, 0xff808080 },
        { juce::Slider::textBoxHighlightColourId, 0xffff0000, 0xffff0000 },
        { juce::ProgressBar::backgroundColourId, 0xff000000, 0xff000000 },
        { juce::ProgressBar::foregroundColourId, 0xff555555, 0xff555555 },
        { juce::PopupMenu::backgroundColourId, 0xffffffff, 0xff555555 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xffa7a7a7, 0xffa7a7a7 },
        { juce::PopupMenu::highlightedTextColourId, 0xff000000, 0xff000000 },
        { juce::PopupMenu::textColourId, 0xff000000, 0xffffffff },
        { juce::TextEditor::focusedOutlineColourId, 0xff949494, 0xff949494 },
        { juce::TextEditor::backgroundColourId, 0xffacacac, 0xffacacac },
        { juce::TextEditor::highlightColourId, 0xfff1f1f1, 0xfff1f1f1 },
        { juce::TooltipWindow::backgroundColourId, 0xffdfdfdf, 0xffdfdfdf },
        { juce::TooltipWindow::textColourId, 0xff000000, 0xff000000 },
        { juce::TabbedButtonBar::tabTextColourId, 0xffdfdfdf, 0xffdfdfdf },
        { juce::TabbedButtonBar::frontTextColourId, 0xffffffff, 0xffffffff },
        { juce::ListBox::backgroundColourId, 0x00000000, 0x00000000 },
        { juce::ListBox::outlineColourId, 0xffd3d3d3, 0xffd3d3d3 },
        { juce::ListBox::textColourId, 0xffffffff, 0xffffffff },
        { juce::ToggleButton::textColourId, 0xffffffff, 0xffffffff },
        { juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, 0x80e9a347, 0x80e9a347 },
        { juce::MidiKeyboardComponent::keyDownOverlayColourId, 0xffe9a347, 0xffe9a347 },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, 0xffa4a4a4, 0xffa4a4a4 },
    };

    MLookAndFeel light;
    MDarkLookAndFeel dark;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String::toHexString (row.id).toStdString());
        // Each instance is asked directly, so the test does not depend on whichever default
        // look-and-feel is set.
        EXPECT_EQ (hex (light.findColour (row.id)), hex (juce::Colour (row.light)));
        EXPECT_EQ (hex (dark.findColour (row.id)), hex (juce::Colour (row.dark)));
    }
    // Only the dark table is checked for this id.
    EXPECT_EQ (hex (dark.findColour (juce::PopupMenu::headerTextColourId)), "0xffffffff");
}

TEST_F (DefaultLookAndFeel, TypefaceRuleByNameAndWeight)
{
    const auto& faces = *EmbeddedTypefaces::getInstance();
    // ASSERT stops before any row dereferences a missing face.
    ASSERT_NE (faces.quicksandRegular, nullptr);
    ASSERT_NE (faces.quicksandBold, nullptr);
    ASSERT_NE (faces.openSans, nullptr);

    struct Row { const char* name; int style; juce::Typeface* expected; };
    // Any name containing "OpenSans" gives the Open Sans face whatever the style. Every other name
    // gives Quicksand, bold or regular by the bold flag alone, so italic is ignored.
    const Row rows[] = {
        { "OpenSans", juce::Font::bold, faces.openSans.get() },        // Open Sans is always regular
        { "OpenSans", juce::Font::italic, faces.openSans.get() },
        { "xOpenSansy", juce::Font::plain, faces.openSans.get() },     // a substring is enough
        { "Open Sans", juce::Font::plain, faces.quicksandRegular.get() },
        { "Open Sans", juce::Font::bold, faces.quicksandBold.get() },
        { "opensans", juce::Font::plain, faces.quicksandRegular.get() }, // case-sensitive
        { "Quicksand", juce::Font::bold | juce::Font::italic, faces.quicksandBold.get() },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Compares raw typeface pointers, so an equal but separately created face fails.
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (row.name, 12.0f, row.style)).get(), row.expected);
    }

    // JUCE's default sans-serif font, as every Font made anywhere gets it.
    EXPECT_EQ (juce::Font (12.0f).getTypefacePtr().get(), faces.quicksandRegular.get());
    // A Font with no name resolves through the default look-and-feel, so its bold flag picks
    // Quicksand Bold.
    EXPECT_EQ (juce::Font (12.0f, juce::Font::bold).getTypefacePtr().get(), faces.quicksandBold.get());
    EXPECT_EQ (faces.quicksandBold->getName(), "Quicksand");
    EXPECT_EQ (faces.openSans->getName(), "Open Sans");
}

TEST_F (DefaultLookAndFeel, FaceThatCouldNotBeMadeFallsBackToJucesOwn)
{
    auto& faces = *EmbeddedTypefaces::getInstance();
    // Keeps a reference so the face survives being nulled and can be restored at the end.
    const auto kept = faces.quicksandRegular;
    faces.quicksandRegular = nullptr;
    // Clearing the cache makes the next lookup ask the look-and-feel again instead of returning
    // the face cached by earlier tests.
    juce::Typeface::clearTypefaceCache();

    const auto face = lookAndFeel.getTypefaceForFont (juce::Font (12.0f));
    EXPECT_NE (face, nullptr);

    juce::Image image (juce::Image::ARGB, 80, 20, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::black);
        g.setFont (14.0f);
        g.drawText ("Talvora", 0, 0, 80, 20, juce::Justification::centred);
    }
    EXPECT_GT (juce::Font (14.0f).getStringWidthFloat ("Talvora"), 0.0f);
    // More than 20 pixels above half alpha in the 80 x 20 image show glyphs were drawn with the
    // fallback face.
    EXPECT_GT (countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 128; }), 20);

    // Only EXPECTs come before this, so the restore always runs, and clearing the cache again
    // stops later tests from seeing the fallback.
    faces.quicksandRegular = kept;
    juce::Typeface::clearTypefaceCache();
}

TEST (LookAndFeelSliders, ThumbRadiusFollowsTheSmallerSide)
{
    struct Row { int width, height, radius; };
    // Smaller sides of 8, 40, 6, 3 and 13 give radii of 6, 8, 5, 3 and 8; none of these rows
    // exceeds 8.
    const Row rows[] = { { 100, 8, 6 }, { 300, 40, 8 }, { 6, 100, 5 }, { 3, 3, 3 }, { 13, 13, 8 } };
    MLookAndFeel lookAndFeel;
    for (const auto& row : rows)
    {
        juce::Slider slider;
        slider.setSize (row.width, row.height);
        EXPECT_EQ (lookAndFeel.getSliderThumbRadius (slider), row.radius) << row.width << " x " << row.height;
    }
}

TEST_F (DefaultLookAndFeel, HorizontalTrackShowsAValueBarTheVerticalOneDoesNot)
{
    const auto isBar = near (juce::Colour (0xffc2c2c2), 3);
    auto barLength = [&] (juce::Slider::SliderStyle style, double value, const char* name)
    {
        juce::Slider slider (style, juce::Slider::NoTextBox);
        slider.setRange (0.0, 1.0);
        slider.setValue (value, juce::dontSendNotification);
        // The vertical slider is 16 x 120 and the horizontal one 200 x 16.
        slider.setSize (style == juce::Slider::LinearVertical ? 16 : 200, style == juce::Slider::LinearVertical ? 120 : 16);
        const auto image = paintComponent (slider);
        saveSnapshot (image, name);
        // Measured outside the thumb, which covers the bar's end.
        const auto bar = boundsOfPixels (image, image.getBounds(), isBar);
        // Width of the bounding box of bar-coloured pixels, or 0 when none are found.
        return bar.isEmpty() ? 0 : bar.getWidth();
    };

    const int empty = barLength (juce::Slider::LinearHorizontal, 0.0, "slider-0");
    const int half = barLength (juce::Slider::LinearHorizontal, 0.5, "slider-50");
    const int full = barLength (juce::Slider::LinearHorizontal, 1.0, "slider-100");
    // The bar must grow by more than 150 of the 200 pixels from value 0 to value 1.
    EXPECT_GT (full - empty, 150) << "the bar runs along the whole track";
    // At 0.5 the width lies within 3 pixels of the midpoint of the two extremes.
    EXPECT_NEAR (half, (empty + full) / 2, 3);
    EXPECT_EQ (barLength (juce::Slider::LinearVertical, 0.7, "slider-vertical"), 0);
}

TEST (EmbeddedResources, ThirtyTwoInOrderImagesAtTheirSizesFontsMakeFaces)
{
    const char* names[] = {
        "value_window_black_png", "dial_black_png", "closebox_png", "pitch_bg_cut2_png",
        "vol_slider_active_png", "vol_slider_bg_png", "pitch_knob_png", "vol_slider_knob_png",
        "dropdown_tuning_wide_png", "dropdown_png", "dropdown_disabled_png", "dropdown_header_png",
        "hsepkeyboardcut_png", "dial_disabled_png", "dial_disabled_pan_png", "dial_env1_png",
        "dial_env1_pan_png", "dial_env2_png", "dial_env2_pan_png", "dial_gray_png",
        "dial_gray_pan_png", "dial_green_png", "dial_green_pan_png", "dial_red_png",
        "dial_red_pan_png", "dial_yellow_png", "dial_yellow_pan_png", "value_window_png",
        "OpenSansBold_ttf", "QuicksandRegular_otf", "OpenSansRegular_ttf", "QuicksandBold_otf" };
    // Sizes for the first 13 images only. The 14 dial strips at indexes 13 to 26 are 38 x 5120,
    // which is 128 frames of 40, and index 27 is 48 x 19.
    const juce::Point<int> sizes[] = {
        { 48, 20 }, { 38, 5120 }, { 142, 143 }, { 6, 82 }, { 87, 7 }, { 87, 7 }, { 12, 14 }, { 12, 12 },
        { 283, 18 }, { 72, 18 }, { 72, 18 }, { 240, 30 }, { 980, 7 } };

    // 28 images and 4 fonts.
    ASSERT_EQ (BinaryData::namedResourceListSize, 32);
    for (int i = 0; i < 32; ++i)
    {
        SCOPED_TRACE (names[i]);
        // Checks the order of the list, not just that each name is present.
        ASSERT_STREQ (BinaryData::namedResourceList[i], names[i]);
        int size = 0;
        const char* data = BinaryData::getNamedResource (names[i], size);
        ASSERT_NE (data, nullptr);

        // Indexes 28 to 31 are fonts, loaded as typefaces instead of decoded as images.
        if (i >= 28)
        {
            EXPECT_NE (juce::Typeface::createSystemTypefaceFor (data, (size_t) size), nullptr);
            continue;
        }
        const auto image = getEmbeddedImage (data, size);
        const juce::Point<int> expected = i < 13 ? sizes[i] : (i == 27 ? juce::Point<int> (48, 19)
                                                                        : juce::Point<int> (38, 5120));
        EXPECT_EQ (juce::Point<int> (image.getWidth(), image.getHeight()), expected);
    }
}

TEST (EmbeddedResources, UndecodableImageDrawsNothing)
{
    // sizeof counts the terminating nul, so 20 bytes are passed.
    const char garbage[] = "not an image at all";
    const auto image = getEmbeddedImage (garbage, (int) sizeof (garbage));
    EXPECT_FALSE (image.isValid());

    juce::Image canvas (juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g (canvas);
        g.fillAll (juce::Colours::white);
        g.drawImageAt (image, 0, 0);
        g.drawImage (image, juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f));
    }
    // Both draw calls with the invalid image leave every pixel of the white canvas untouched.
    EXPECT_TRUE (everyPixel (canvas, canvas.getBounds(), near (juce::Colours::white, 0), "white"));
}

TEST_F (DefaultLookAndFeel, SquareTextButtonIsARingThatFillsWhenOn)
{
    const juce::Colour background (0xff202020);
    // The same value as TextButton::buttonColourId in the colour table.
    const juce::Colour ring (0xff8f9194);

    for (const bool on : { false, true })
    {
        SCOPED_TRACE (on ? "on" : "off");
        juce::TextButton button;
        button.setSize (16, 16);
        button.setToggleState (on, juce::dontSendNotification);

        juce::Image image (juce::Image::ARGB, 16, 16, true);
        {
            juce::Graphics g (image);
            g.fillAll (background);
            // Draws neither highlighted nor pressed; the toggle state alone decides whether the
            // disc is filled.
            lookAndFeel.drawButtonBackground (g, button, ring, false, false);
        }
        saveSnapshot (image.rescaled (64, 64, juce::Graphics::lowResamplingQuality),
                      on ? "ring-button-on" : "ring-button-off");

        // The ring: an 8 x 8 circle at (4, 4), stroked 1.5 wide.
        EXPECT_EQ (boundsOfPixels (image, image.getBounds(), differsFrom (background, 24)),
                   juce::Rectangle<int> (3, 3, 10, 10));
        // Top and left edges of the ring; tolerance 40 allows for antialiasing.
        EXPECT_TRUE (pixelIs (image, 8, 4, ring, 40));
        EXPECT_TRUE (pixelIs (image, 4, 8, ring, 40));
        // Between ring and disc the background shows.
        EXPECT_TRUE (pixelIs (image, 5, 8, background, 8));
        // The 4 x 4 disc at (6, 6) fills the centre only when on.
        for (const auto& p : { juce::Point<int> (7, 7), juce::Point<int> (8, 8), juce::Point<int> (7, 8) })
            EXPECT_TRUE (pixelIs (image, p.x, p.y, on ? ring : background, on ? 24 : 8));
    }
}

TEST (LookAndFeelPopup, BackgroundGradientsRunTopToBottom)
{
    MLookAndFeel light;
    MDarkLookAndFeel dark;
    struct Row { juce::LookAndFeel* lookAndFeel; juce::uint32 top, bottom; const char* name; };
    const Row rows[] = { { &light, 0xffdbdbdb, 0xffc5c5c5, "popup-light" },
                         { &dark, 0xff555555, 0xff3a3a3a, "popup-dark" } };
    for (const auto& row : rows)
    {
        juce::Image image (juce::Image::ARGB, 120, 200, true);
        {
            juce::Graphics g (image);
            row.lookAndFeel->drawPopupMenuBackground (g, 120, 200);
        }
        saveSnapshot (image, row.name);
        // Middle of the first and last rows, tolerance 1.
        EXPECT_TRUE (pixelIs (image, 60, 0, juce::Colour (row.top), 1)) << row.name;
        EXPECT_TRUE (pixelIs (image, 60, 199, juce::Colour (row.bottom), 1)) << row.name;
        // The top-left corner pixel is almost transparent.
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 16) << "rounded corner " << row.name;
    }
}

TEST_F (DefaultLookAndFeel, DisabledSliderTextBoxShowsImageAndTextUnderTheVeil)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    // createSliderTextBox returns a raw pointer, and unique_ptr takes ownership.
    std::unique_ptr<juce::Label> box (lookAndFeel.createSliderTextBox (slider));
    ASSERT_NE (dynamic_cast<MLookAndFeel::SliderLabelComp*> (box.get()), nullptr);
    EXPECT_EQ (box->getFont().getTypefaceName(), "OpenSans");
    // 48 x 19, the size of the value_window image.
    box->setSize (48, 19);
    box->setText ("88", juce::dontSendNotification);

    const auto enabledImage = paintComponent (*box);
    box->setEnabled (false);
    const auto disabledImage = paintComponent (*box);
    saveSnapshot (enabledImage, "slider-text-box");
    saveSnapshot (disabledImage, "slider-text-box-disabled");

    const auto veil = juce::Colours::lightgrey.withAlpha (0.6f);
    // Opaque and darker than 0.55 brightness counts as text.
    const auto isText = [] (juce::Colour c) { return c.getAlpha() == 255 && c.getBrightness() < 0.55f; };
    const auto textArea = boundsOfPixels (enabledImage, enabledImage.getBounds(), isText);
    EXPECT_GT (countPixels (enabledImage, enabledImage.getBounds(), isText), 10);
    // Centre within 3 pixels of 24, half the 48-pixel width.
    EXPECT_NEAR (textArea.getCentreX(), 24, 3) << "centred text";
    EXPECT_EQ (countPixels (disabledImage, disabledImage.getBounds(), isText), 0) << "veiled";

    // Every pixel is the enabled one with the veil laid over it: image and
    // text are still there underneath, only lighter.
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 45; ++x)
            ASSERT_TRUE (pixelIs (disabledImage, x, y, enabledImage.getPixelAt (x, y).overlaidWith (veil), 3));
    // (5, 10) is taken as a veiled box pixel away from the text.
    const auto veiledBox = disabledImage.getPixelAt (5, 10);
    // The veiled text edges, sampled at the left and top middle of the text area, must stay darker
    // than the veiled box on average.
    EXPECT_LT (disabledImage.getPixelAt (textArea.getX(), textArea.getCentreY()).getBrightness()
                   + disabledImage.getPixelAt (textArea.getCentreX(), textArea.getY()).getBrightness(),
               2.0f * veiledBox.getBrightness());
}

TEST (LookAndFeelSliders, DarkTextBoxIsBlackWithLightText)
{
    MDarkLookAndFeel dark;
    juce::Slider slider;
    std::unique_ptr<juce::Label> box (dark.createSliderTextBox (slider));
    // The dark look-and-feel returns its own label type.
    ASSERT_NE (dynamic_cast<MDarkLookAndFeel::SliderLabelComp*> (box.get()), nullptr);
    EXPECT_EQ (hex (box->findColour (juce::Label::textColourId)), "0xffd3d3d3");
    box->setSize (48, 20);
    box->setText ("12", juce::dontSendNotification);
    const auto image = paintComponent (*box);
    // The top-middle pixel is dark (brightness under 0.3), while more than 5 pixels brighter than
    // 0.6 show the light text.
    EXPECT_LT (image.getPixelAt (24, 2).getBrightness(), 0.3f);
    EXPECT_GT (countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getBrightness() > 0.6f; }), 5);
}
}
