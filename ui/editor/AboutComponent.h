#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** The content of the about window: the background picture, the maker's
    logo, the version and a few lines of credits, all at fixed places. */
class AboutComponent : public juce::Component,
           public EngineBase,
           public juce::Button::Listener
{
public:
    /** The version the box names. */
    static constexpr const char* version = "1.3.0";

    AboutComponent();
    ~AboutComponent() override;

    void resized() override;
    void paint (juce::Graphics&) override;
    /** The logo takes clicks but leads nowhere. */
    void buttonClicked (juce::Button*) override {}

    std::unique_ptr<juce::ImageButton> logoButton;
    std::unique_ptr<juce::Label> versionLabel;
    std::unique_ptr<juce::Label> creditsLabel;
    std::unique_ptr<juce::Label> originLabel;
    std::unique_ptr<juce::Label> thanksLabel;
    juce::Image backgroundImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
};
}
