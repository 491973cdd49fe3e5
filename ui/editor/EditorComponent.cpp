/*
 * Builds the synth's front plate from panels and captions, records each one's bounds in layout and
 * applies them in resized(). Two vectors own the panels and captions, while layout keeps raw
 * pointers to them. The model editor and preset browser overlays are made on first show, given
 * this editor's engine and attached, then faded in and out. Showing one overlay hides the other,
 * and the engine's visibility flags follow them.
 */
#include "ui/editor/EditorComponent.h"

#include "engine/MEngine.h"
#include "ui/editor/panels/EffectComponent.h"
#include "ui/editor/panels/FilterComponent.h"
#include "ui/editor/panels/GlissaroTalvoraComponent.h"
#include "ui/editor/HeaderComponent.h"
#include "ui/editor/panels/LFO1Component.h"
#include "ui/editor/MainComponent.h"
#include "ui/editor/panels/ModulationPanels.h"
#include "ui/editor/modeleditor/OverlayComponent.h"
#include "ui/editor/browser/PresetsComponent.h"
#include "ui/editor/panels/SectionPanel.h"
#include "ui/editor/panels/SingleKnobPanels.h"
#include "ui/editor/panels/TalvoraEnvelope.h"
#include "ui/editor/panels/VCAComponent.h"
#include "ui/editor/panels/VCOComponent.h"

#include "TalvoraArt.h"

namespace talvora
{
EditorComponent::EditorComponent()
{
    // The order of creation is the z-order.
    addPanel (std::make_unique<FilterComponent>(), { 478, 126, 202, 105 });
    addPanel (std::make_unique<VCAComponent>(), { 22, 267, 410, 142 });
    addPanel (std::make_unique<GlissaroTalvoraComponent>(), { 99, 446, 553, 80 });
    addPanel (std::make_unique<LFO1Component>(), { 23, 151, 295, 80 });
    addPanel (std::make_unique<VCOComponent> (0), { 17, 33, 240, 80 });
    addPanel (std::make_unique<VCOModulation>(), { 614, 33, 274, 80 });
    addPanel (std::make_unique<TalvoraEnvelope>(), { 548, 267, 420, 142 });
    addCaption ("ENV-2", { 548, 241, 405, 20 });
    addPanel (std::make_unique<TalvModulation>(), { 681, 446, 186, 80 });
    addCaption ("TALV-MOD", { 682, 422, 104, 20 });
    addPanel (std::make_unique<VCOComponent> (1), { 352, 33, 240, 80 });
    addPanel (std::make_unique<VCFModulation>(), { 694, 151, 268, 80 });
    addPanel (std::make_unique<VCOMix>(), { 276, 33, 53, 80 });
    addPanel (std::make_unique<LFOModulation>(), { 345, 151, 108, 80 });
    addPanel (std::make_unique<TalvMix>(), { 21, 446, 53, 80 });
    addPanel (std::make_unique<EffectComponent>(), { 876, 446, 70, 80 });
    addCaption ("EFFECT", { 886, 422, 80, 20 });
    addPanel (std::make_unique<GlideComponent>(), { 905, 33, 53, 80 });
    addCaption ("TALVORA", { 125, 422, 112, 20 });
    addCaption ("ENV-1", { 22, 241, 405, 20 });
    addCaption ("VCF-MOD", { 692, 127, 126, 20 });
    addCaption ("VCF", { 480, 127, 64, 20 });
    addCaption ("LFO-MOD", { 346, 127, 80, 20 });
    addCaption ("LFO", { 23, 127, 80, 20 });
    addCaption ("VCO-MOD", { 614, 9, 133, 20 });
    addCaption ("VCO-2", { 358, 9, 133, 20 });
    addCaption ("VCO-1", { 23, 9, 133, 20 });

    backgroundImage = juce::ImageCache::getFromMemory (TalvoraArt::front_plate_png, TalvoraArt::front_plate_pngSize);
    // The main component gives the area its real size.
    setSize (925, 490);
}

EditorComponent::~EditorComponent()
{
    panels.clear();
    captions.clear();
    modelEditor.reset();
    presetBrowser.reset();
}

void EditorComponent::addPanel (std::unique_ptr<juce::Component> panel, juce::Rectangle<int> bounds)
{
    // The raw pointer goes into layout before the unique_ptr is moved into panels; moving the
    // unique_ptr does not move the component, so the pointer stays valid while panels holds it.
    addAndMakeVisible (*panel);
    layout.emplace_back (panel.get(), bounds);
    panels.push_back (std::move (panel));
}

void EditorComponent::addCaption (const juce::String& text, juce::Rectangle<int> bounds)
{
    auto label = std::make_unique<juce::Label> ("label1", text);
    setUpCaption (*label, 16.0f, juce::Justification::centredLeft);
    addAndMakeVisible (*label);
    layout.emplace_back (label.get(), bounds);
    captions.push_back (std::move (label));
}

void EditorComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    // The picture is stretched from its own size to width by height.
    g.drawImage (backgroundImage, 0, 0, width, height, 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
}

void EditorComponent::resized()
{
    for (auto& [component, bounds] : layout)
        component->setBounds (bounds);
}

void EditorComponent::attach()
{
    // update() follows the base attach(), so a refresh happens each time the editor is bound.
    EngineBase::attach();
    update();
}

void EditorComponent::showModelEditor (bool show)
{
    // Hiding only fades out an overlay that exists and clears its engine flag; a model editor
    // never shown stays uncreated.
    if (! show)
    {
        if (modelEditor != nullptr)
        {
            modelEditor->animator.fadeOut (modelEditor.get(), modelEditorFadeMs);
            if (engine != nullptr)
                engine->delaysVisible = false;
        }
        return;
    }

    if (modelEditor == nullptr)
    {
        // Made on first show and kept afterwards: it is added hidden with addChildComponent and
        // becomes visible through fadeIn. It copies the engine pointer only here, so an engine set
        // later does not reach an overlay that already exists.
        modelEditor = std::make_unique<OverlayComponent>();
        modelEditor->setTopLeftPosition (0, 0);
        addChildComponent (*modelEditor);
        modelEditor->owner = modelEditor.get();
        modelEditor->engine = engine;
        modelEditor->attach();
    }
    modelEditor->animator.fadeIn (modelEditor.get(), modelEditorFadeMs);
    modelEditor->update();
    if (engine != nullptr)
        engine->delaysVisible = true;
    // Hiding the preset browser never calls back into showModelEditor, so the two calls do not
    // recurse; it also refreshes the header.
    showPresets (false);
}

void EditorComponent::showPresets (bool show)
{
    if (! show)
    {
        if (presetBrowser != nullptr)
        {
            presetBrowser->animator.fadeOut (presetBrowser.get(), presetBrowserFadeMs);
            if (engine != nullptr)
                engine->presetsVisible = false;
        }
        // The header refreshes on every hide request, even when no browser exists.
        updateHeader();
        return;
    }

    if (presetBrowser == nullptr)
    {
        presetBrowser = std::make_unique<PresetsComponent>();
        addChildComponent (*presetBrowser);
        // Keeps its own top-left and takes the editor's full width and height.
        presetBrowser->setBounds (presetBrowser->getX(), presetBrowser->getY(), getWidth(), getHeight());
        presetBrowser->owner = presetBrowser.get();
        presetBrowser->engine = engine;
        presetBrowser->attach();
    }
    presetBrowser->animator.fadeIn (presetBrowser.get(), presetBrowserFadeMs);
    if (engine != nullptr)
        engine->presetsVisible = true;
    presetBrowser->update();
    // Showing the browser hides the model editor, which returns without touching the presets.
    showModelEditor (false);
}

void EditorComponent::updateHeader()
{
    // Only a MainComponent parent has a header to refresh; with any other parent, or none, nothing
    // happens.
    if (auto* main = dynamic_cast<MainComponent*> (getParentComponent()))
        main->headerComponent->update();
}
}
