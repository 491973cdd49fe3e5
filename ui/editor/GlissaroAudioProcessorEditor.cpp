#include "ui/editor/GlissaroAudioProcessorEditor.h"

#include "engine/GlissaroAudioProcessor.h"
#include "ui/editor/MainComponent.h"

namespace talvora
{
GlissaroAudioProcessorEditor::GlissaroAudioProcessorEditor (GlissaroAudioProcessor& p)
    : juce::AudioProcessorEditor (p), glissaroProcessor (p)
{
    createMainComponent();
}

GlissaroAudioProcessorEditor::~GlissaroAudioProcessorEditor()
{
    // JUCE asserts when a look-and-feel dies under an open menu, and the
    // panels must leave the engine's listener list while they still exist.
    juce::PopupMenu::dismissAllActiveMenus();
    if (mainComponent != nullptr)
    {
        mainComponent->detach();
        mainComponent.reset();
    }
}

void GlissaroAudioProcessorEditor::createMainComponent()
{
    if (mainComponent != nullptr)
        return;

    mainComponent = std::make_unique<MainComponent>();
    addAndMakeVisible (*mainComponent);
    setSize (mainComponent->getWidth(), mainComponent->getHeight());
    mainComponent->owner = mainComponent.get();
    mainComponent->engine = &glissaroProcessor.getEngine();
    mainComponent->attach();
}

void GlissaroAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff555555));
}
}
