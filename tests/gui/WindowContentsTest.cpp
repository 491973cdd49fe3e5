// The about box (where its children sit, what they say and how) and the
// settings window's frame (which tabs each build keeps, and that every page
// left is bound to the engine once).

#include "engine/GlissaroAudioProcessor.h"
#include "engine/MEngine.h"
#include "support/Pixels.h"
#include "support/Placement.h"
#include "ui/editor/AboutComponent.h"
#include "ui/editor/settings/MTabbedComponent.h"
#include "ui/editor/settings/SettingsAudioAndMidi.h"
#include "ui/editor/settings/SettingsComponent.h"
#include "ui/editor/settings/SettingsOther.h"
#include "ui/widgets/MLookAndFeel.h"

#include <gtest/gtest.h>

namespace talvora::gui
{
namespace
{
struct WindowsFixture : ::testing::Test
{
    // The look-and-feel is declared first so that it is destroyed last, after the components made
    // in each test that still point at it.
    MLookAndFeel lookAndFeel;
    GlissaroAudioProcessor processor;
    // The reference is set up after processor because members are built in declaration order.
    MEngine& engine = processor.getEngine();

    /** Binds the component as the header does before showing it. */
    template <typename Content>
    void attach (Content& content)
    {
        content.setLookAndFeel (&lookAndFeel);
        // owner and engine are set before attach, which the settings test shows passing the engine
        // on to each page that is kept.
        content.owner = &content;
        content.engine = &engine;
        content.attach();
    }
};

juce::StringArray tabNames (const SettingsComponent& settings)
{
    return settings.tabbedComponent->getTabNames();
}
}

TEST_F (WindowsFixture, AboutBoxPlacesItsChildrenAndNamesTheVersion)
{
    AboutComponent about;
    attach (about);
    // The box is the size of its background picture, 600 by 401.
    EXPECT_EQ (about.getBounds(), juce::Rectangle<int> (600, 401));
    expectPlaces ({
        { "logo", about.logoButton.get(), { 476, 19, 102, 35 } },
        { "version", about.versionLabel.get(), { 0, 24, 600, 20 } },
        { "credits", about.creditsLabel.get(), { 0, 82, 600, 56 } },
        { "origin", about.originLabel.get(), { 0, 159, 600, 42 } },
        { "thanks", about.thanksLabel.get(), { 0, 208, 600, 126 } },
    });
    EXPECT_EQ (about.versionLabel->getText(), "Talvora Version 1.3.0");
    EXPECT_EQ (about.logoButton->getName(), "new button");
    EXPECT_EQ (about.logoButton->getNormalImage().getBounds(), juce::Rectangle<int> (102, 35));
    EXPECT_EQ (about.backgroundImage.getBounds(), juce::Rectangle<int> (600, 401));

    struct Row { juce::Label* label; float height; int lines; };
    for (auto row : { Row { about.versionLabel.get(), 20.0f, 1 }, Row { about.creditsLabel.get(), 15.0f, 3 },
                      Row { about.originLabel.get(), 15.0f, 2 }, Row { about.thanksLabel.get(), 15.0f, 5 } })
    {
        auto& label = *row.label;
        SCOPED_TRACE (label.getText().toStdString());
        EXPECT_TRUE (label.isVisible());
        EXPECT_EQ (label.getName(), "label1");
        EXPECT_EQ (label.getFont().getTypefaceName(), "Quicksand");
        EXPECT_FALSE (label.getFont().isBold());
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), row.height);
        EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));
        EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xffc3c3c3));
        EXPECT_FALSE (label.isEditable());
        // A label with three lines of text counts three; the line counts tell each text block's
        // layout apart.
        EXPECT_EQ (juce::StringArray::fromLines (label.getText()).size(), row.lines);
        // Every line fits the label's width in its font.
        for (auto& line : juce::StringArray::fromLines (label.getText()))
            EXPECT_LE (label.getFont().getStringWidthFloat (line), 590.0f) << line;
    }
    // The copyright sign is one character, not its two UTF-8 bytes read as Latin-1.
    EXPECT_TRUE (about.creditsLabel->getText().startsWith ("Talvora " + juce::String::charToString (0xa9) + " 2026 Mirsk"));
    EXPECT_TRUE (about.thanksLabel->getText().startsWith ("Special thanks to:\n\n"));

    // The picture fills the box (no white shows through) and the text is drawn over it.
    const auto image = paintComponent (about);
    saveSnapshot (image, "about-box");
    // A tolerance of 10 also catches near-white pixels, not only pure white.
    EXPECT_EQ (countPixels (image, image.getBounds(), near (juce::Colours::white, 10)), 0);
    EXPECT_GT (countPixels (image, { 0, 24, 600, 20 }, near (juce::Colour (0xffc3c3c3), 40)), 40) << "version text";
    // (470, 10) is a background point just above and to the left of the logo at (476, 19), so a
    // logo pixel counts only if it differs from that background.
    EXPECT_GT (countPixels (image, { 476, 19, 102, 35 }, differsFrom (image.getPixelAt (470, 10), 30)), 40) << "logo";
}

TEST_F (WindowsFixture, SettingsInThePluginKeepGeneralAloneEvenWhenAttachedAgain)
{
    // With no device manager the processor counts as the plugin build, which keeps only the
    // General tab.
    ASSERT_EQ (engine.deviceManager, nullptr);
    SettingsComponent settings;
    EXPECT_EQ (settings.getBounds(), juce::Rectangle<int> (600, 430));
    EXPECT_EQ (settings.tabbedComponent->getBounds(), juce::Rectangle<int> (600, 430));
    EXPECT_EQ (settings.tabbedComponent->getTabBarDepth(), 30);
    // All three tabs exist before attach; attach removes the ones the build drops.
    EXPECT_EQ (tabNames (settings).joinIntoString ("|"), "General|Audio and MIDI|Debug") << "before attach";

    attach (settings);
    EXPECT_EQ (tabNames (settings).joinIntoString ("|"), "General");
    auto* general = dynamic_cast<SettingsOther*> (settings.tabbedComponent->getTabContentComponent (0));
    ASSERT_NE (general, nullptr);
    EXPECT_TRUE (general->attached);
    EXPECT_EQ (general->engine, &engine);
    EXPECT_EQ (settings.tabbedComponent->getCurrentTabIndex(), 0);
    // The alpha of 0 makes the tab background clear, so the window's gradient shows through the
    // page.
    EXPECT_EQ (settings.tabbedComponent->getTabBackgroundColour (0), juce::Colour (0x00d3d3d3));

    settings.attach();
    EXPECT_EQ (tabNames (settings).joinIntoString ("|"), "General") << "a second attach removes nothing more";
    // The kept page is the same object, not a rebuilt one.
    EXPECT_EQ (settings.tabbedComponent->getTabContentComponent (0), general);

    // The window's gradient shows through the transparent page (beside its
    // controls): flat above y 168, darker below.
    const auto image = paintComponent (settings);
    saveSnapshot (image, "settings-plugin");
    EXPECT_TRUE (pixelIs (image, 520, 150, juce::Colour (0xff555555)));
    // The gradient runs from 555555 at y 168 over 296 pixels towards 3b3b3b; at y 425 it is (425 -
    // 168) / 296, about 0.87, of the way, within 3 per channel. Since 168 + 296 = 464, the darkest
    // shade lies below the window's 430 height.
    EXPECT_TRUE (pixelIs (image, 300, 425, juce::Colour (0xff555555).interpolatedWith (juce::Colour (0xff3b3b3b), (425.0f - 168.0f) / 296.0f), 3));
}

TEST_F (WindowsFixture, SettingsInTheStandaloneBindTheHiddenAudioPageAtAttach)
{
    // A device manager makes this the standalone build, which keeps the Audio and MIDI tab and
    // drops Debug.
    engine.deviceManager = std::make_unique<juce::AudioDeviceManager>();
    {
        SettingsComponent settings;
        attach (settings);
        EXPECT_EQ (tabNames (settings).joinIntoString ("|"), "General|Audio and MIDI");
        // The second tab is bound by attach even though it is not the current page.
        auto* audio = dynamic_cast<SettingsAudioAndMidi*> (settings.tabbedComponent->getTabContentComponent (1));
        ASSERT_NE (audio, nullptr);
        EXPECT_FALSE (audio->isShowing()) << "not the current page";
        EXPECT_TRUE (audio->attached);
        EXPECT_EQ (audio->engine, &engine);
        EXPECT_EQ (audio->owner, audio);

        settings.attach();
        EXPECT_EQ (settings.tabbedComponent->getNumTabs(), 2);
        saveSnapshot (paintComponent (settings), "settings-standalone");
    }
    // The inner scope destroys the settings and their pages while the device manager still exists;
    // only then is it released.
    engine.deviceManager.reset();
}
}
