/*
 * Implements the editor's look-and-feel on top of JUCE's LookAndFeel_V3. The constructor fills the
 * colour table, switches to native alert windows and creates the embedded typeface singleton,
 * which getTypefaceForFont later only looks up and never creates. The drawing overrides paint
 * ring-shaped buttons and tick boxes, file browser rows with bold names, gradient popup
 * backgrounds, image-based slider tracks, thumbs and text boxes, and tabs with Quicksand captions.
 * Every image is fetched through getEmbeddedImage, so repeated paints reuse JUCE's image cache
 * instead of decoding the resource again. The two style helpers in the anonymous namespace decide
 * which track image is drawn and which thumbs fall back to LookAndFeel_V2.
 */
#include "ui/widgets/MLookAndFeel.h"
#include "ui/widgets/EmbeddedTypefaces.h"

#include "BinaryData.h"

namespace talvora
{
namespace
{
/** A held button's colour: brighter when it is bright, else darker. */
juce::Colour pressed (juce::Colour c)
{
    // The colour moves toward the nearer extreme: a colour with brightness 0.6 gets brighter by
    // 0.2, and one with brightness 0.3 gets darker by 0.2.
    return c.getBrightness() > 0.5f ? c.brighter (0.2f) : c.darker (0.2f);
}

// Any style not listed here, LinearBarVertical included, gets the vertical track image in
// drawLinearSliderBackground.
bool isHorizontalTrack (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
        || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
}

// Only these styles get the knob image in drawLinearSliderThumb; the two- and three-value styles
// are passed on to LookAndFeel_V2's thumbs.
bool isSingleValueLinear (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical
        || style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;
}
}

juce::Image getEmbeddedImage (const void* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// The cache is cleared after the switch, so any face that is requested again is looked up through
// the new default.
void setDefaultLookAndFeel (juce::LookAndFeel* lookAndFeel)
{
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
    juce::Typeface::clearTypefaceCache();
}

MLookAndFeel::MLookAndFeel()
{
    // This scale is desktop-wide, so constructing any instance resets the scale of every window in
    // the process to 1.
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    setUsingNativeAlertWindows (true);
    // Creating the singleton here matters: getTypefaceForFont only looks up an existing instance
    // and falls back to V3's faces when there is none.
    EmbeddedTypefaces::getInstance();

    using juce::Colour;
    // These shared base colours are reused, some of them brightened or darkened, by several of the
    // entries below.
    const Colour buttonGrey (0xff8f9194), darkGrey (0xff555555), lightGrey (0xffd3d3d3), grey (0xff808080);

    // In this order: a later entry for the same id replaces the earlier one.
    setColour (juce::TextButton::buttonColourId, buttonGrey);
    // Each brighter (0.4) step shrinks every channel's gap to 255 to 1/1.4 of itself, so after two
    // steps the gap is about half its original size. The same doubled step appears for the popup
    // highlight below.
    setColour (juce::TextButton::buttonOnColourId, buttonGrey.brighter (0.4f).brighter (0.4f));
    setColour (juce::ScrollBar::thumbColourId, Colour (0xffbbbbdd));
    setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::thumbColourId, grey);
    setColour (juce::Slider::trackColourId, Colour (0x7f5e6569));
    setColour (juce::Slider::textBoxOutlineColourId, grey);
    // styleSliderTextBox copies this value from the slider onto each slider text box, so a slider
    // that overrides it passes its own value on.
    setColour (juce::Slider::textBoxHighlightColourId, Colour (0xffff0000));
    setColour (juce::ProgressBar::backgroundColourId, juce::Colours::white.withAlpha (0.6f));
    setColour (juce::ProgressBar::foregroundColourId, Colour (0xff008000).withAlpha (0.7f));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::white);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, darkGrey.brighter (0.4f).brighter (0.4f));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::black);
    setColour (juce::PopupMenu::textColourId, juce::Colours::black);
    setColour (juce::TextEditor::focusedOutlineColourId, Colour (0xff949494));
    setColour (juce::TextEditor::backgroundColourId, Colour (0xfff1f1f1).darker (0.4f));
    setColour (juce::TextEditor::highlightColourId, Colour (0xfff1f1f1));
    setColour (juce::TooltipWindow::backgroundColourId, lightGrey.brighter (0.4f));
    setColour (juce::TooltipWindow::textColourId, juce::Colours::black);
    setColour (juce::TabbedButtonBar::tabTextColourId, lightGrey.brighter (0.4f));
    setColour (juce::TabbedButtonBar::frontTextColourId, juce::Colours::white);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::ListBox::outlineColourId, lightGrey);
    setColour (juce::ListBox::textColourId, juce::Colours::white);
    setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, Colour (0x80e9a347));
    setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, Colour (0xffe9a347));
    // From here on, the scroll bar and progress bar entries are the ones that stay in effect for
    // those ids.
    setColour (juce::ScrollBar::thumbColourId, lightGrey);
    setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::ProgressBar::backgroundColourId, juce::Colours::black);
    setColour (juce::ProgressBar::foregroundColourId, darkGrey);
    // drawFileBrowserRow reads this colour through the list component first, so a browser that
    // sets its own highlight takes precedence over this value.
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, grey.brighter (0.4f));
}

MLookAndFeel::~MLookAndFeel() = default;

//==============================================================================
juce::Typeface::Ptr MLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // A face that could not be made from its data is null; JUCE would cache
    // the null face and the next text measurement would dereference it, so
    // such a font gets JUCE's own face instead.
    if (auto* faces = EmbeddedTypefaces::getInstanceWithoutCreating())
        if (auto face = faces->choose (font))
            return face;
    // This is also reached when no embedded typeface singleton exists in the process.
    return LookAndFeel_V3::getTypefaceForFont (font);
}

//==============================================================================
void MLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                         bool, bool isButtonDown)
{
    // The inset follows the width on both axes, so small square buttons are
    // rings that fill when switched on.
    const float width = (float) button.getWidth(), height = (float) button.getHeight();
    const float inset = width * 0.25f;
    // Worked example for a 20×20 button: the inset is 5, the outline is 10×10 at (5, 5) and the
    // corner is 10. The rounded rectangle clamps the corner to half the outline's side, so the
    // ring comes out as a circle.
    const float corner = (float) juce::jmin (juce::roundToInt (height / 2.0f), juce::roundToInt (width / 2.0f));
    const juce::Rectangle<float> outline (inset, inset, width - 2.0f * inset, height - 2.0f * inset);

    // The pressed variant is derived from the colour the caller passes in, not from the colour
    // table, so each button's own colour keeps its pressed shade.
    const auto colour = isButtonDown ? pressed (backgroundColour) : backgroundColour;
    g.setColour (colour);

    juce::Path ring;
    ring.addRoundedRectangle (outline, corner);
    g.strokePath (ring, juce::PathStrokeType (1.5f));

    // The disc sits 2 px inside the ring and uses the same corner, so on a square button it is a
    // filled circle with a thin gap to the ring.
    if (button.getToggleState())
    {
        juce::Path disc;
        disc.addRoundedRectangle (outline.reduced (2.0f), corner);
        g.fillPath (disc);
    }
}

juce::Font MLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The size is 0.6 of the button height, capped at 13: a 20 px button gets 12, and any button
    // 22 px or taller gets 13.
    return { "Quicksand", juce::jmin (13.0f, (float) buttonHeight * 0.6f), juce::Font::bold };
}

void MLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown)
{
    // This passes the standard caption colour; callers that want a different caption colour call
    // paintToggleButton directly.
    paintToggleButton (g, button, isMouseOver, isButtonDown, button.findColour (juce::ToggleButton::textColourId));
}

void MLookAndFeel::paintToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver,
                                      bool isButtonDown, juce::Colour captionColour)
{
    const float height = (float) button.getHeight();
    // Worked example for a 20 px tall button: the font is 15 (capped), the tick area is 16.5
    // square at x 4 and y 1.75, and the caption starts at x 21.
    const float fontSize = juce::jmin (15.0f, height * 0.75f);
    const float tickSize = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, (height - tickSize) * 0.5f, tickSize, tickSize,
                 button.getToggleState(), button.isEnabled(), isMouseOver, isButtonDown);

    g.setColour (captionColour);
    g.setFont (juce::Font (fontSize, juce::Font::bold));
    // This must come after setColour, because setColour replaces the current opacity; the halving
    // applies to the caption only.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    const int textX = (int) tickSize + 5;
    // The caption may wrap to up to 10 lines; a minimum horizontal scale of 0 lets JUCE use its
    // default limit for squeezing the text.
    g.drawFittedText (button.getButtonText(), textX, 0, button.getWidth() - textX - 2, button.getHeight(),
                      juce::Justification::centredLeft, 10, 0.0f);
}

void MLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                bool ticked, bool, bool, bool isButtonDown)
{
    // The circle is 70% of the given width. Its colour comes from the TextButton colour ids, so
    // ticked boxes share the button-on colour set in the constructor.
    const float box = w * 0.7f;
    auto colour = findColour (ticked ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    if (isButtonDown)
        colour = pressed (colour);

    // The box is centred vertically within h but placed at x, so it stays left-aligned in the area
    // it is given.
    const juce::Rectangle<float> area (x, y + (h - box) * 0.5f, box, box);
    juce::Path circle;
    // A corner of half the side turns the rounded square into a circle.
    circle.addRoundedRectangle (area, box * 0.5f);

    g.setColour (colour);
    g.strokePath (circle, juce::PathStrokeType (1.5f));
    if (ticked)
        g.fillPath (circle, circle.getTransformToScaleToFit (area.reduced (2.0f), true));
}

//==============================================================================
void MLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                       const juce::String& filename, juce::Image* icon,
                                       const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                                       bool isDirectory, bool isItemSelected, int,
                                       juce::DirectoryContentsDisplayComponent& display)
{
    // JUCE's row with the file name in bold.
    auto* list = dynamic_cast<juce::Component*> (&display);
    // The list's colour is preferred so that a browser's own setColour takes precedence. When the
    // display is not a component, the colour comes from this look-and-feel's table.
    auto colourOf = [this, list] (int id) { return list != nullptr ? list->findColour (id) : findColour (id); };

    if (isItemSelected)
        g.fillAll (colourOf (juce::DirectoryContentsDisplayComponent::highlightColourId));

    // The first 32 px hold the icon. The icon fits into a box 2 px inside that column and is only
    // ever shrunk, never enlarged.
    const int x = 32;
    g.setColour (juce::Colours::black);
    // Without a valid icon, the default folder or document drawable is used; if that drawable is
    // null, no icon is drawn.
    if (icon != nullptr && icon->isValid())
        g.drawImageWithin (*icon, 2, 2, x - 4, height - 4,
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, false);
    else if (auto* image = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        image->drawWithin (g, juce::Rectangle<float> (2.0f, 2.0f, x - 4.0f, (float) height - 4.0f),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    g.setColour (colourOf (isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                          : juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont (juce::Font ((float) height * 0.7f, juce::Font::bold));

    // Size and date columns appear only for files in rows wider than 450 px. For a width of 600:
    // sizeX is 420 and dateX is 480, the name fills 32–420, the size is right-aligned in 420–472,
    // and the date in 480–592.
    if (width > 450 && ! isDirectory)
    {
        const int sizeX = juce::roundToInt ((float) width * 0.7f);
        const int dateX = juce::roundToInt ((float) width * 0.8f);
        g.drawFittedText (filename, x, 0, sizeX - x, height, juce::Justification::centredLeft, 1);

        // The size and date use a smaller font and are always dark grey, whether or not the row is
        // selected.
        g.setFont ((float) height * 0.5f);
        g.setColour (juce::Colours::darkgrey);
        g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
        g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
    }
    else
    {
        // Directories and narrow rows give the name the whole width after the icon, on a single
        // line.
        g.drawFittedText (filename, x, 0, width - x, height, juce::Justification::centredLeft, 1);
    }
}

//==============================================================================
void MLookAndFeel::fillPopupBackground (juce::Graphics& g, int width, int height, juce::Colour top, juce::Colour bottom)
{
    // The gradient runs vertically from y 0 to the full height, so the top and bottom edges take
    // the exact colours passed in.
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, (float) height, false));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);
}

void MLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The gradient colours are fixed here rather than read from the colour table; only the item
    // highlight and text colours come from the table.
    fillPopupBackground (g, width, height, juce::Colour (0xffdbdbdb), juce::Colour (0xffc5c5c5));
}

juce::Font MLookAndFeel::getPopupMenuFont()
{
    // The family name is resolved through getTypefaceForFont, which supplies the embedded face
    // when one is available.
    return { "Quicksand", 14.0f, juce::Font::bold };
}

//==============================================================================
void MLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                     const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // JUCE's plain linear slider (V3's adds its own track): background fill,
    // the bar styles' bar, or this look-and-feel's track and thumb.
    LookAndFeel_V2::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void MLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                               float, float, float,
                                               const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Worked example for a 200×20 slider at (0, 0): the thumb radius is 8, so r is 7. The track
    // image then covers (-3.5, 6.5, 207, 7): r tall, centred on the middle line and extending r/2
    // past each end.
    const float r = (float) (getSliderThumbRadius (slider) - 1);
    const float left = (float) x, top = (float) y, w = (float) width, h = (float) height;

    if (isHorizontalTrack (style))
    {
        g.drawImage (getEmbeddedImage (BinaryData::vol_slider_bg_png, BinaryData::vol_slider_bg_pngSize),
                     { left - r / 2.0f, top + h / 2.0f - r / 2.0f, w + r, r }, juce::RectanglePlacement::stretchToFit);

        const auto range = slider.getRange();
        // For two- and three-value styles, the fill reaches the maximum value rather than the
        // single value.
        const double value = slider.isTwoValue() || slider.isThreeValue() ? slider.getMaxValue() : slider.getValue();
        // The proportion is clamped to 0..1, and a zero-length range gives 0. The fill below is
        // therefore always at least r wide: a value of 0.5 in 0..1 on the 200 px slider gives a
        // fill 107 wide and 5 tall.
        const float proportion = range.getLength() > 0.0
                                     ? (float) juce::jlimit (0.0, 1.0, (value - range.getStart()) / range.getLength())
                                     : 0.0f;
        g.setColour (juce::Colour (0xffc2c2c2));
        g.fillRoundedRectangle (left - r / 2.0f, top + h / 2.0f - r / 2.0f + 1.0f, w * proportion + r, r - 2.0f, 3.0f);
    }
    else
    {
        // A vertical track is drawn r wide, centred horizontally and extending r/2 above and
        // below, without any value fill.
        g.drawImage (getEmbeddedImage (BinaryData::pitch_bg_cut2_png, BinaryData::pitch_bg_cut2_pngSize),
                     { left + w / 2.0f - r / 2.0f, top - r / 2.0f, r, h + r }, juce::RectanglePlacement::stretchToFit);
    }
}

void MLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float minSliderPos, float maxSliderPos,
                                          const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The two- and three-value styles keep V2's thumbs, which show the min and max markers.
    if (! isSingleValueLinear (style))
    {
        LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    // With the usual radius of 8, q is 6, so the knob image is scaled into a 12×12 square centred
    // on the thumb position.
    const float q = (float) (getSliderThumbRadius (slider) - 2);
    const bool horizontal = slider.isHorizontal();
    // The thumb position gives the centre along the track; across the track, the knob is centred
    // in the slider's bounds.
    const float cx = horizontal ? sliderPos : (float) x + (float) width * 0.5f;
    const float cy = horizontal ? (float) y + (float) height * 0.5f : sliderPos;

    const auto thumb = getEmbeddedImage (BinaryData::vol_slider_knob_png, BinaryData::vol_slider_knob_pngSize);
    // The whole knob image is stretched into the square, whatever its own aspect ratio.
    g.drawImage (thumb, juce::roundToInt (cx - q), juce::roundToInt (cy - q), juce::roundToInt (2.0f * q),
                 juce::roundToInt (2.0f * q), 0, 0, thumb.getWidth(), thumb.getHeight());
}

int MLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // The result is at most 8, and less when the slider is small: a 10 px tall slider gives min(6,
    // 5, …) + 2 = 7, using integer halves.
    return juce::jmin (6, slider.getHeight() / 2, slider.getWidth() / 2) + 2;
}

juce::Label* MLookAndFeel::styleSliderTextBox (juce::Label* box, juce::Slider& slider)
{
    const auto style = slider.getSliderStyle();
    // Bar styles get a transparent label background so the bar drawn beneath shows through.
    const bool bar = style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;

    box->setJustificationType (juce::Justification::centred);
    box->setFont (juce::Font ("OpenSans", 12.0f, juce::Font::plain));
    box->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    box->setColour (juce::Label::backgroundColourId,
                    bar ? juce::Colours::transparentBlack : slider.findColour (juce::Slider::textBoxBackgroundColourId));
    box->setColour (juce::Label::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    box->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    // The editor background comes from the slider's TextEditor colour rather than its text-box
    // background, so by default it is the constructor's darkened value.
    box->setColour (juce::TextEditor::backgroundColourId, slider.findColour (juce::TextEditor::backgroundColourId));
    box->setColour (juce::TextEditor::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    box->setColour (juce::Slider::textBoxHighlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));
    return box;
}

juce::Label* MLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // JUCE's Slider takes ownership of the returned label.
    return styleSliderTextBox (
        new SliderLabelComp (getEmbeddedImage (BinaryData::value_window_png, BinaryData::value_window_pngSize)), slider);
}

MLookAndFeel::SliderLabelComp::SliderLabelComp (juce::Image backgroundImage) : background (std::move (backgroundImage))
{
}

void MLookAndFeel::SliderLabelComp::paint (juce::Graphics& g)
{
    // The image is drawn at its natural size, shifted 3 px left; anything outside the label's
    // bounds is clipped.
    g.drawImageAt (background, -3, 0);

    // While the label is being edited, its editor child shows the text, so drawing it here as well
    // would show it twice.
    if (! isBeingEdited())
    {
        const auto labelFont = getLookAndFeel().getLabelFont (*this);
        const auto area = getBorderSize().subtractedFrom (getLocalBounds());
        g.setColour (getTextColour());
        g.setFont (labelFont);
        // The line limit is the area height divided by the font height, never less than 1: a 14 px
        // area with a 12 px font allows one line.
        g.drawFittedText (getText(), area, getJustificationType(),
                          juce::jmax (1, (int) ((float) area.getHeight() / labelFont.getHeight())),
                          getMinimumHorizontalScale());
    }

    // The veil is drawn last, so it covers both the image and the text of a disabled box.
    if (! isEnabled())
    {
        g.setColour (juce::Colours::lightgrey.withAlpha (0.6f));
        g.fillAll();
    }
}

//==============================================================================
void MLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    // JUCE's V3 tab (fill, outlines and text colour) with the tab text in Quicksand bold.
    const auto activeArea = button.getActiveArea();
    const auto orientation = button.getTabbedButtonBar().getOrientation();
    const auto background = button.getTabBackgroundColour();

    // The front tab is filled flat. The other tabs get a gradient that is brighter at the tab's
    // outer edge and darker toward the content side, whichever side the tabs are on.
    if (button.getToggleState())
    {
        g.setColour (background);
    }
    else
    {
        juce::Point<int> p1, p2;
        switch (orientation)
        {
            case juce::TabbedButtonBar::TabsAtBottom: p1 = activeArea.getBottomLeft(); p2 = activeArea.getTopLeft(); break;
            case juce::TabbedButtonBar::TabsAtTop:    p1 = activeArea.getTopLeft(); p2 = activeArea.getBottomLeft(); break;
            case juce::TabbedButtonBar::TabsAtRight:  p1 = activeArea.getTopRight(); p2 = activeArea.getTopLeft(); break;
            case juce::TabbedButtonBar::TabsAtLeft:   p1 = activeArea.getTopLeft(); p2 = activeArea.getTopRight(); break;
            default: break;
        }
        g.setGradientFill (juce::ColourGradient (background.brighter (0.2f), p1.toFloat(),
                                                 background.darker (0.1f), p2.toFloat(), false));
    }
    g.fillRect (activeArea);

    g.setColour (button.findColour (juce::TabbedButtonBar::tabOutlineColourId));
    auto r = activeArea;
    // The outline is drawn on every side except the one facing the content. Each removeFrom
    // shrinks r, so the corners are not filled twice.
    if (orientation != juce::TabbedButtonBar::TabsAtBottom) g.fillRect (r.removeFromTop (1));
    if (orientation != juce::TabbedButtonBar::TabsAtTop)    g.fillRect (r.removeFromBottom (1));
    if (orientation != juce::TabbedButtonBar::TabsAtRight)  g.fillRect (r.removeFromLeft (1));
    if (orientation != juce::TabbedButtonBar::TabsAtLeft)   g.fillRect (r.removeFromRight (1));

    // This alpha applies only to the contrasting fallback colour. Because the constructor sets
    // both text colour ids, a tab inside a bar always takes a specified colour without this alpha.
    const float alpha = button.isEnabled() ? ((isMouseOver || isMouseDown) ? 1.0f : 0.8f) : 0.3f;
    auto colour = background.contrasting().withMultipliedAlpha (alpha);
    if (auto* bar = button.findParentComponentOfClass<juce::TabbedButtonBar>())
    {
        const auto id = button.isFrontTab() ? juce::TabbedButtonBar::frontTextColourId
                                            : juce::TabbedButtonBar::tabTextColourId;
        if (bar->isColourSpecified (id))
            colour = bar->findColour (id);
        else if (isColourSpecified (id))
            colour = findColour (id);
    }

    const auto area = button.getTextArea().toFloat();
    float length = area.getWidth(), depth = area.getHeight();
    // On vertical bars the text runs along the tab's height, so length and depth are swapped
    // before the layout is made.
    if (button.getTabbedButtonBar().isVertical())
        std::swap (length, depth);

    // The size is half the tab's depth, capped at 14; the underline marks keyboard focus.
    juce::Font font ("Quicksand", juce::jmin (14.0f, depth * 0.5f), juce::Font::bold);
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::AttributedString text;
    text.setJustification (juce::Justification::centred);
    text.append (button.getButtonText().trim(), font, colour);
    juce::TextLayout layout;
    // The layout wraps at the tab's length and centres each line.
    layout.createLayout (text, length);

    juce::AffineTransform transform;
    switch (orientation)
    {
        case juce::TabbedButtonBar::TabsAtLeft:
            // Left tabs read from bottom to top: the text is rotated by -90° with its origin at
            // the area's bottom-left. Right tabs are rotated by +90° from the top-right corner.
            transform = transform.rotated (juce::MathConstants<float>::pi * -0.5f).translated (area.getX(), area.getBottom());
            break;
        case juce::TabbedButtonBar::TabsAtRight:
            transform = transform.rotated (juce::MathConstants<float>::pi * 0.5f).translated (area.getRight(), area.getY());
            break;
        case juce::TabbedButtonBar::TabsAtTop:
        case juce::TabbedButtonBar::TabsAtBottom:
            transform = transform.translated (area.getX(), area.getY());
            break;
    }
    g.addTransform (transform);
    // The layout box is given in the rotated frame, so length and depth line up with the swapped
    // values above.
    layout.draw (g, { length, depth });
}
}
