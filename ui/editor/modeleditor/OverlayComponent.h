#pragma once

#include "ui/editor/modeleditor/DelayEditComponent.h"
#include "ui/editor/modeleditor/DelayResonseComponent.h"
#include "ui/widgets/MComboBox.h"

#include <functional>
#include <memory>

namespace talvora
{
/** The model editor, shown over the top of the section area: the current
    model's 32 delay times as editable cells, the plot of the echoes' arrival
    times, a model box that also opens, saves and saves model files, a
    randomize button and a close button. It keeps no state of its own: the
    model table, the current model and its own visibility flag are the
    engine's, and it refreshes itself after each of its actions. The section
    area fades it in and out with the overlay's own animator. */
class OverlayComponent : public juce::Component,
                         public EngineBase,
                         public MComboBox::Listener,
                         public juce::Button::Listener
{
public:
    static constexpr int width = 980, height = 411;
    /** The model box's ids: three file actions, then model i as firstModelId + i. */
    enum { openId = 1, saveId = 2, saveAsId = 3, firstModelId = 4 };

    OverlayComponent();
    ~OverlayComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // EngineBase: attach fills everything; engine changes are followed only
    // when the section area or the main component call update.
    void attach() override;
    /** Refills the model box, then the cells and the plot. */
    void update() override;

    void comboBoxChanged (MComboBox*) override;
    void buttonClicked (juce::Button*) override;

    /** Asks for a model file and makes it the current model. */
    void openModelFile();
    /** Writes the current model over its own file after asking; Save As for a
        model without a file. */
    void saveModelFile();
    /** Asks where to write the current model, proposing a free name in the
        user models folder. */
    void saveModelFileAs();

    juce::ComponentAnimator animator;
    std::unique_ptr<juce::ImageButton> closeButton;
    std::unique_ptr<MComboBox> modelBox;
    std::unique_ptr<juce::ToggleButton> randomizeButton;
    std::unique_ptr<DelayEditComponent> delayEdit;
    std::unique_ptr<DelayResonseComponent> delayResponse;

private:
    /** True at once for a file directly in one of the two model folders;
        otherwise the user is asked, since the model would not be listed. */
    static void confirmModelSearchPath (juce::Component* dialogOwner, const juce::File& file, std::function<void (bool)> onAnswer);
    /** Writes the current model to the chosen file and makes the file's model current. */
    void saveChosenModelFile (const juce::File& file);
    void close();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayComponent)
};
}
