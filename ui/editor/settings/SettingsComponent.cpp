#include "ui/editor/settings/SettingsComponent.h"

#include "engine/MEngine.h"
#include "ui/editor/settings/MTabbedComponent.h"
#include "ui/editor/settings/SettingsAudioAndMidi.h"
#include "ui/editor/settings/SettingsDebug.h"
#include "ui/editor/settings/SettingsOther.h"

namespace talvora
{
namespace
{
// Light grey at zero opacity: the window's gradient shows through every page.
const juce::Colour pageBackground (0x00d3d3d3);
}

SettingsComponent::SettingsComponent()
{
    tabbedComponent = std::make_unique<MTabbedComponent>();
    addAndMakeVisible (*tabbedComponent);
    tabbedComponent->setTabBarDepth (30);
    tabbedComponent->addTab ("General", pageBackground, new SettingsOther(), true);
    tabbedComponent->addTab ("Audio and MIDI", pageBackground, new SettingsAudioAndMidi(), true);
    tabbedComponent->addTab ("Debug", pageBackground, new SettingsDebug(), true);
    tabbedComponent->setCurrentTabIndex (0);
    setSize (600, 430);
}

SettingsComponent::~SettingsComponent() = default;

void SettingsComponent::attach()
{
    EngineBase::attach();

    if (engine == nullptr || engine->deviceManager == nullptr)
        removeTabNamed ("Audio and MIDI");
    // The diagnostic switches stay at their initial values in every build.
    removeTabNamed ("Debug");

    // The base walk reached only the page on show; the others are bound here
    // so that switching to them shows the engine's values at once.
    for (int i = 0; i < tabbedComponent->getNumTabs(); ++i)
    {
        auto* page = tabbedComponent->getTabContentComponent (i);
        if (auto* bound = dynamic_cast<EngineBase*> (page))
        {
            bound->owner = page;
            bound->engine = engine;
            if (! bound->attached)
                bound->attach();
        }
    }
}

void SettingsComponent::removeTabNamed (const juce::String& name)
{
    const int index = tabbedComponent->getTabNames().indexOf (name);
    if (index >= 0)
        tabbedComponent->removeTab (index);
}

void SettingsComponent::resized()
{
    tabbedComponent->setBounds (0, 0, 600, 430);
}

void SettingsComponent::paint (juce::Graphics& g)
{
    // Flat 0xff555555 above y 168 and 0xff3b3b3b below y 464, a linear blend between.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff555555), 0.0f, 168.0f,
                                             juce::Colour (0xff3b3b3b), 0.0f, 464.0f, false));
    g.fillAll();
}
}
