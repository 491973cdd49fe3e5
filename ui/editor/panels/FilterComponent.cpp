/*
 * Builds the filter panel, whose knobs, type box and ACTIVE switch are retargeted at the main or
 * the pre filter each time update runs. The page is the engine's filterPage value. showsPrePage
 * reads it, and every handler and update branch on it, using vcf ids for the main page and talv
 * ids for the pre page. A tab click writes the page and calls update. update also sets both tab
 * lights from the two filters' on values, whatever the page.
 */
#include "ui/editor/panels/FilterComponent.h"

#include "engine/parameters/ParameterId.h"
#include "engine/dsp/FilterTypes.h"

#include "TalvoraArt.h"

namespace talvora
{
namespace
{
namespace P = ParameterId;

/** The modes the type box offers, one bit per mode; modes 15 to 17 are never offered. */
constexpr int offeredFilterTypes = 0x59f6;

// Decodes embedded image data through JUCE's image cache, so repeated calls for the same data
// reuse the cached image.
juce::Image art (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

/** A tab: the same image in every state, a faint shade while pressed or on. */
std::unique_ptr<juce::ImageButton> makeTab (const juce::String& name, const juce::String& text,
                                            const juce::Image& image, const juce::String& tooltip)
{
    auto tab = std::make_unique<juce::ImageButton> (name);
    tab->setButtonText (text);
    tab->setTooltip (tooltip);
    // The three flags keep the button's own bounds and scale the image into them while keeping its
    // proportions. The normal, over and down slots all hold the same image; only the down slot
    // carries the overlay colour.
    tab->setImages (false, true, true,
                    image, 1.0f, juce::Colours::transparentBlack,
                    image, 1.0f, juce::Colours::transparentBlack,
                    image, 1.0f, juce::Colour (0x25000000));
    return tab;
}

/** A light: unlit normally, lit while its toggle state is on. */
std::unique_ptr<juce::ImageButton> makeLight()
{
    auto light = std::make_unique<juce::ImageButton> ("new button");
    const auto off = art (TalvoraArt::midi_light_off_png, TalvoraArt::midi_light_off_pngSize);
    // The lit image sits in the down slot, which ImageButton draws while pressed or toggled on.
    // Clicks on a light reach buttonClicked, which ignores them.
    light->setImages (false, true, true,
                      off, 1.0f, juce::Colours::transparentBlack,
                      off, 1.0f, juce::Colours::transparentBlack,
                      art (TalvoraArt::midi_light_on_png, TalvoraArt::midi_light_on_pngSize), 1.0f,
                      juce::Colours::transparentBlack);
    return light;
}
}

FilterComponent::FilterComponent()
{
    setName ("Filter");
    cutoffKnob = makeKnob ("Gray", 80, P::vcfCutoff, -1, "Change the frequency of the low pass filter in herz.");
    resonanceKnob = makeKnob ("Gray", 80, P::vcfResonance, -1, "Change the resonance of the low pass filter.");
    cutoffCaption = makeCaption ("CUT");
    resonanceCaption = makeCaption ("RES");

    typeBox = makeComboBox ("Change the filter type.", *this);
    // Item ids are mode + 1 because a JUCE combo box id of 0 means nothing selected.
    // comboBoxChanged and update undo this offset.
    for (int mode = 0; mode < FilterTypes::numTypes; ++mode)
        if ((offeredFilterTypes & (1 << mode)) != 0)
            typeBox->addItem (getFilterTypeName (mode), mode + 1);
    typeCaption = makeCaption ("MAIN TYPE", 13.0f, juce::Justification::centredLeft);

    activeButton = makeToggle ("Activate the filter.", *this);
    activeCaption = makeCaption ("ACTIVE");

    // Registers this panel as the button's listener and adds it as a visible child, then hands
    // ownership back to the member that stores it.
    auto addButton = [this] (std::unique_ptr<juce::ImageButton> button)
    {
        button->addListener (this);
        addAndMakeVisible (*button);
        return button;
    };
    mainTab = addButton (makeTab ("main", "MAIN", art (TalvoraArt::filter_tab_main_png, TalvoraArt::filter_tab_main_pngSize),
                                  "Select the MAIN tab to edit the main filter parameters."));
    preTab = addButton (makeTab ("pre", "PRE", art (TalvoraArt::filter_tab_pre_png, TalvoraArt::filter_tab_pre_pngSize),
                                 "Select the PRE tab to edit the pre-talvora filter parameters."));
    // The tab captions lie over the tabs and let clicks through to them.
    mainCaption = makeCaption ("MAIN");
    preCaption = makeCaption ("PRE");
    mainCaption->setInterceptsMouseClicks (false, false);
    preCaption->setInterceptsMouseClicks (false, false);
    // The lights are added after the tabs, so they sit above the tab images in z-order; each
    // light's bounds fall inside its tab.
    preLight = addButton (makeLight());
    mainLight = addButton (makeLight());
    // An image button with no images set draws nothing and only catches clicks.
    activeHitArea = addButton (std::make_unique<juce::ImageButton> ("new button"));
    setSize (202, 105);
}

void FilterComponent::resized()
{
    cutoffKnob->setBounds (82, 43, 42, 52);
    resonanceKnob->setBounds (134, 43, 42, 52);
    cutoffCaption->setBounds (82, 25, 42, 20);
    resonanceCaption->setBounds (134, 25, 42, 20);
    typeBox->setBounds (6, 52, 65, 20);
    typeCaption->setBounds (2, 25, 80, 20);
    activeButton->setBounds (2, 75, 25, 25);
    activeCaption->setBounds (23, 75, 48, 25);
    // The tabs start 4 px above the panel, so their top edge is clipped by the panel bounds.
    mainTab->setBounds (119, -4, 70, 30);
    preTab->setBounds (49, -4, 70, 30);
    mainCaption->setBounds (140, 0, 40, 20);
    preCaption->setBounds (76, 0, 30, 20);
    preLight->setBounds (57, 6, 8, 8);
    mainLight->setBounds (127, 6, 8, 8);
    // Spans x 25 to 75, covering the ACTIVE caption (23 to 71) and overlapping the last 2 px of
    // the switch (2 to 27).
    activeHitArea->setBounds (25, 75, 50, 24);
}

bool FilterComponent::showsPrePage() const
{
    // Values above 0.5 mean the pre page. Tab clicks only ever write 0 or 1.
    return read (P::filterPage) > 0.5f;
}

void FilterComponent::toggleActive()
{
    const bool prePage = showsPrePage();
    const int onId = prePage ? P::talvFilterActive : P::vcfOn;
    // Flips from the engine value rather than the switch's toggle state. A click on the hit area
    // leaves the switch untouched and still toggles the filter. Exactly 0 becomes 1; anything else
    // becomes 0.
    write (onId, read (onId) == 0.0f ? 1.0f : 0.0f);
    // Redraws the switch, the light and the enabled state of the controls from the value just
    // written.
    update();
    if (prePage)
        write (P::renderRequest, 0.0f);
}

void FilterComponent::buttonClicked (juce::Button* button)
{
    if (button == activeButton.get() || button == activeHitArea.get())
        toggleActive();
    else if (button == mainTab.get() || button == preTab.get())
    {
        write (P::filterPage, button == preTab.get() ? 1.0f : 0.0f);
        update();
    }
}

void FilterComponent::comboBoxChanged (MComboBox* box)
{
    if (box != typeBox.get())
        return;
    const bool prePage = showsPrePage();
    // The selected id is mode + 1, so this writes the mode number; for example, id 4 writes mode
    // 3.
    write (prePage ? P::talvFilterType : P::vcfType, (float) (typeBox->getSelectedId() - 1));
    if (prePage)
        write (P::renderRequest, 0.0f);
}

void FilterComponent::update()
{
    const bool prePage = showsPrePage();
    mainTab->setToggleState (! prePage, juce::dontSendNotification);
    preTab->setToggleState (prePage, juce::dontSendNotification);
    mainCaption->setEnabled (! prePage);
    preCaption->setEnabled (prePage);
    typeCaption->setText (prePage ? "PRE TYPE" : "MAIN TYPE", juce::dontSendNotification);

    preLight->setToggleState (read (P::talvFilterActive) > 0.5f, juce::dontSendNotification);
    mainLight->setToggleState (read (P::vcfOn) > 0.5f, juce::dontSendNotification);

    // The knobs are retargeted by swapping their parameter id, then reloaded through
    // updateFromEngine so they show the chosen filter's values.
    cutoffKnob->parameterId = prePage ? P::talvCutoff : P::vcfCutoff;
    resonanceKnob->parameterId = prePage ? P::talvResonance : P::vcfResonance;
    cutoffKnob->updateFromEngine (false);
    resonanceKnob->updateFromEngine (false);

    // A stored type that is not one of the offered modes has no matching item, so the box shows no
    // selection.
    typeBox->setSelectedId ((int) read (prePage ? P::talvFilterType : P::vcfType) + 1, juce::dontSendNotification);

    // While the shown page's filter is off, its knobs and type box are disabled but keep their
    // values.
    const bool active = read (prePage ? P::talvFilterActive : P::vcfOn) > 0.5f;
    activeButton->setToggleState (active, juce::dontSendNotification);
    cutoffKnob->setEnabled (active);
    resonanceKnob->setEnabled (active);
    typeBox->setEnabled (active);
}
}
