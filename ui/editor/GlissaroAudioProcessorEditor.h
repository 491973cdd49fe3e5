#pragma once

#include "ui/editor/SharedLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace talvora
{
class GlissaroAudioProcessor;
class MainComponent;

/** The plug-in's editor window: installs the shared look-and-feel and hosts
    one MainComponent bound to the processor's engine. It does not lay out its
    child: the main component stays at (0, 0) with its own size and sets the
    editor's height to the parts it shows. */
class GlissaroAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit GlissaroAudioProcessorEditor (GlissaroAudioProcessor& processor);
    ~GlissaroAudioProcessorEditor() override;

    /** Builds and attaches the main component once. */
    void createMainComponent();
    MainComponent* getMainComponent() const noexcept { return mainComponent.get(); }

    void paint (juce::Graphics&) override;

private:
    GlissaroAudioProcessor& glissaroProcessor;
    juce::SharedResourcePointer<SharedLookAndFeel> lookAndFeel;
    std::unique_ptr<MainComponent> mainComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlissaroAudioProcessorEditor)
};
}
