#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
class MTabbedComponent;

/** The content of the settings window: a tab container with the pages
    "General", "Audio and MIDI" and "Debug". Attaching removes the pages this
    build does not offer ("Audio and MIDI" when the engine drives no audio
    devices of its own, "Debug" always) and binds every page left, shown or not. */
class SettingsComponent : public juce::Component,
           public EngineBase
{
public:
    SettingsComponent();
    ~SettingsComponent() override;

    void attach() override;

    void resized() override;
    void paint (juce::Graphics&) override;

    std::unique_ptr<MTabbedComponent> tabbedComponent;

private:
    /** Removes the first tab of exactly this name, with its page. */
    void removeTabNamed (const juce::String& name);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
};
}
