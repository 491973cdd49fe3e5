#pragma once

#include "ui/editor/EngineBase.h"

#include <memory>
#include <vector>

namespace talvora
{
class OverlayComponent;
class PresetsComponent;

/** The 980 x 529 section area in the middle of the editor: the front plate,
    the fifteen section panels with their twelve captions at fixed places,
    and the two overlays that can cover it, the model editor (the top 411
    rows) and the preset browser (all of it). Each overlay is made the first
    time it is shown and faded in and out by the overlay's own animator (the
    model editor's is the one it also closes itself with); showing
    one hides the other, and the engine's flags follow what is shown. */
class EditorComponent : public juce::Component,
                        public EngineBase
{
public:
    static constexpr int width = 980, height = 529;
    static constexpr int modelEditorFadeMs = 200, presetBrowserFadeMs = 100;

    EditorComponent();
    ~EditorComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // EngineBase
    void attach() override;

    void showModelEditor (bool show);
    void showPresets (bool show);

    /** The section panels and captions in creation (z-) order. */
    std::vector<std::unique_ptr<juce::Component>> panels;
    std::vector<std::unique_ptr<juce::Label>> captions;

    std::unique_ptr<OverlayComponent> modelEditor;
    std::unique_ptr<PresetsComponent> presetBrowser;

private:
    /** Creates a child at its place in the z-order and remembers its bounds. */
    void addPanel (std::unique_ptr<juce::Component> panel, juce::Rectangle<int> bounds);
    void addCaption (const juce::String& text, juce::Rectangle<int> bounds);
    void updateHeader();

    std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> layout;
    juce::Image backgroundImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorComponent)
};
}
