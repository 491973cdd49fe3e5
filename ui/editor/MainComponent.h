#pragma once

#include "ui/editor/EngineBase.h"
#include "ui/widgets/MDarkLookAndFeel.h"

#include <memory>

namespace talvora
{
class EditorComponent;
class HeaderComponent;
class KeyboardComponent;

/** The editor's root panel: header, section area and keyboard bar from top
    to bottom. It hides the section area and the keyboard bar by the engine's
    layout flags and resizes its parent (the editor window) to the visible
    parts, keeps a tooltip window while tooltips are switched on, and lends its
    dark look-and-feel to the components that ask for it. */
class MainComponent : public juce::Component,
                      public EngineBase
{
public:
    static constexpr int width = 980, height = 712;
    static constexpr int headerHeight = 90, sectionAreaTop = 90, sectionAreaHeight = 529;
    static constexpr int keyboardTop = 620, keyboardHeight = 92;

    MainComponent();
    ~MainComponent() override;

    void resized() override;

    // EngineBase
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void attach() override;
    void update() override;

    /** Shows or hides the section area and the keyboard bar, places the
        keyboard bar under what is shown and resizes the parent to it. */
    void updateLayout();
    /** A tooltip window exists exactly while tooltips are switched on. */
    void updateTooltipWindow();

    MDarkLookAndFeel darkLookAndFeel;
    std::unique_ptr<KeyboardComponent> keyboardComponent;
    std::unique_ptr<HeaderComponent> headerComponent;
    std::unique_ptr<EditorComponent> editorComponent;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
}
