/*
 * Owns the header, the section area and the keyboard bar, places them at fixed offsets in resized
 * and then, by the engine's visibility flags, hides parts, moves the keyboard bar up and shrinks
 * the parent window to fit. attach pushes the engine's stored view state into the children; update
 * redoes the layout and the tooltip window and refreshes the preset browser and model editor when
 * they exist.
 */
#include "ui/editor/MainComponent.h"

#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "ui/editor/EditorComponent.h"
#include "ui/editor/HeaderComponent.h"
#include "ui/editor/KeyboardComponent.h"
#include "ui/editor/modeleditor/OverlayComponent.h"
#include "ui/editor/browser/PresetsComponent.h"

namespace talvora
{
MainComponent::MainComponent()
{
    setName ("Main Component");

    // The order of adding is the z-order: the section area lies on top of
    // the header, the header on top of the keyboard bar.
    keyboardComponent = std::make_unique<KeyboardComponent>();
    addAndMakeVisible (*keyboardComponent);
    headerComponent = std::make_unique<HeaderComponent>();
    addAndMakeVisible (*headerComponent);
    editorComponent = std::make_unique<EditorComponent>();
    addAndMakeVisible (*editorComponent);

    setSize (width, height);
}

// All children, the tooltip window last, go here while darkLookAndFeel, declared before them,
// still exists.
MainComponent::~MainComponent()
{
    keyboardComponent.reset();
    headerComponent.reset();
    editorComponent.reset();
    tooltipWindow.reset();
}

void MainComponent::resized()
{
    // Header 0..90, section area 90..619 and keyboard bar 620..712, a 1 px gap between the last
    // two.
    headerComponent->setBounds (0, 0, width, headerHeight);
    editorComponent->setBounds (0, sectionAreaTop, width, sectionAreaHeight);
    keyboardComponent->setBounds (0, keyboardTop, width, keyboardHeight);
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateTooltipWindow();
}

void MainComponent::attach()
{
    // update runs before the null check; without an engine only the tooltip window is adjusted,
    // since updateLayout returns early.
    EngineBase::attach();
    update();
    if (engine == nullptr)
        return;
    editorComponent->showPresets (engine->presetsVisible);
    updateLayout();
    headerComponent->update();
    // With both flags set the model editor shows last and hides the browser.
    editorComponent->showModelEditor (engine->delaysVisible);
}

void MainComponent::update()
{
    updateLayout();
    updateTooltipWindow();
    if (editorComponent->presetBrowser != nullptr)
        editorComponent->presetBrowser->update();
    if (editorComponent->modelEditor != nullptr)
        editorComponent->modelEditor->update();
}

void MainComponent::updateLayout()
{
    if (engine == nullptr)
        return;

    editorComponent->setVisible (engine->editorVisible);
    keyboardComponent->setVisible (engine->keyboardVisible);

    // With both parts shown the keyboard bar sits at 90 + 529 = 619 and the parent becomes 619 +
    // 92 = 711 high; with only the keyboard bar it sits at 90 and the parent is 182; with neither
    // the parent is 90.
    int top = headerComponent->getHeight();
    if (engine->editorVisible)
        top += editorComponent->getHeight();
    keyboardComponent->setTopLeftPosition (0, top);

    if (auto* parent = getParentComponent())
        parent->setSize (getWidth(), top + (engine->keyboardVisible ? keyboardComponent->getHeight() : 0));
}

void MainComponent::updateTooltipWindow()
{
    // Read once so creating and deleting the window agree on one value.
    const bool wanted = GlobalSettings::showTooltips.load();
    if (wanted && tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow>();
    else if (! wanted && tooltipWindow != nullptr)
        tooltipWindow.reset();
}
}
