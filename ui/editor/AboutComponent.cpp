/*
 * Builds the about box at a fixed 600 by 401: a logo button and four centred labels in a common
 * style from makeLabel(), over a background image stretched to the whole area. The constructor
 * calls setSize() only after every child exists, because that size change leads to resized(),
 * which places each child at hard-coded bounds.
 */
#include "ui/editor/AboutComponent.h"

#include "TalvoraArt.h"

namespace talvora
{
namespace
{
std::unique_ptr<juce::Label> makeLabel (const juce::String& text, float fontHeight)
{
    auto label = std::make_unique<juce::Label> ("label1", text);
    label->setFont (juce::Font ("Quicksand", fontHeight, juce::Font::plain));
    label->setJustificationType (juce::Justification::centred);
    // Neither a single click nor a double click starts editing the text.
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (0xffc3c3c3));
    return label;
}
}

AboutComponent::AboutComponent()
{
    logoButton = std::make_unique<juce::ImageButton> ("new button");
    const auto logo = juce::ImageCache::getFromMemory (TalvoraArt::maker_logo_png, TalvoraArt::maker_logo_pngSize);
    // The same logo at full opacity with no overlay colour serves as the normal, hover and pressed
    // image, so the button looks the same when used; it scales with its bounds but keeps its
    // proportions.
    logoButton->setImages (false, true, true,
                           logo, 1.0f, juce::Colours::transparentBlack,
                           logo, 1.0f, juce::Colours::transparentBlack,
                           logo, 1.0f, juce::Colours::transparentBlack);
    logoButton->addListener (this);
    addAndMakeVisible (*logoButton);

    versionLabel = makeLabel ({}, 20.0f);
    addAndMakeVisible (*versionLabel);

    creditsLabel = makeLabel (juce::String (juce::CharPointer_UTF8 ("Talvora \xc2\xa9 2026 Mirsk. All rights reserved.\n"
                                                                   "Concept and graphic design by Mirsk\n"
                                                                   "Made by the Mirsk team")),
                              15.0f);
    addAndMakeVisible (*creditsLabel);

    originLabel = makeLabel ("Delay-cloud synthesis grew out of live-electronics practice,\n"
                             "where clouds of echoes are shaped and played as an instrument.",
                             15.0f);
    addAndMakeVisible (*originLabel);

    thanksLabel = makeLabel ("Special thanks to:\n"
                             "\n"
                             "everyone who tried Talvora early and told us what they heard,\n"
                             "the people behind JUCE and behind the Quicksand and Open Sans typefaces,\n"
                             "and every musician who plays it.",
                             15.0f);
    addAndMakeVisible (*thanksLabel);

    backgroundImage = juce::ImageCache::getFromMemory (TalvoraArt::about_background_png,
                                                       TalvoraArt::about_background_pngSize);
    setSize (600, 401);
    versionLabel->setText (juce::String ("Talvora Version ") + version, juce::dontSendNotification);
}

AboutComponent::~AboutComponent()
{
    // The button is owned by this component and still alive here, so it drops this listener before
    // it is destroyed.
    logoButton->removeListener (this);
}

void AboutComponent::resized()
{
    logoButton->setBounds (476, 19, 102, 35);
    versionLabel->setBounds (0, 24, 600, 20);
    creditsLabel->setBounds (0, 82, 600, 56);
    originLabel->setBounds (0, 159, 600, 42);
    thanksLabel->setBounds (0, 208, 600, 126);
}

void AboutComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    // An opaque current colour makes drawImage paint the picture at full opacity over the white
    // fill.
    g.setColour (juce::Colours::black);
    g.drawImage (backgroundImage, 0, 0, 600, 401,
                 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
}
}
