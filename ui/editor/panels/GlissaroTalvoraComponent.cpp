/*
 * Builds the delay-cloud synthesis panel and routes its controls to engine values. The listener
 * callbacks call ensureActive where an edit should switch the synthesis on, write the matching
 * value, ask for a render where needed, and refresh the model editor owned by the parent
 * EditorComponent. update rebuilds the model list from the engine, then restores the selection,
 * every switch, and the enabled state of the time and width knobs.
 */
#include "ui/editor/panels/GlissaroTalvoraComponent.h"

#include "engine/MEngine.h"
#include "engine/parameters/ParameterId.h"
#include "ui/editor/EditorComponent.h"
#include "ui/editor/modeleditor/OverlayComponent.h"

namespace talvora
{
namespace
{
namespace P = ParameterId;

// Builds a juce::String from UTF-8 bytes, so multi-byte characters in the tooltips decode as UTF-8
// rather than as separate bytes.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}
}

GlissaroTalvoraComponent::GlissaroTalvoraComponent()
{
    onButton = makeToggle ("Activate the talvora synthesis.", *this);

    renderCaption = makeCaption ("RENDER");
    renderKnob = makeKnob ("Yellow", 50, P::talvRender, -1,
                           utf8 ("Changes the pre-render time of the talvora synthesis. The pre-render time is the part "
                                 "of the build-up of the talvora effect that you won\xe2\x80\x99t hear. If you set it to "
                                 "5000ms for example, you will skip 5 seconds of the build-up process."));
    densityCaption = makeCaption ("DENS");
    densityKnob = makeKnob ("Yellow", 50, P::talvDensity, -1,
                            "With density you can change the amount of the densification. Or to be more precise: "
                            "the amount of delays that are involved. ");
    spreadCaption = makeCaption ("SPREAD");
    spreadKnob = makeKnob ("Yellow", 50, P::talvSpread, -1,
                           "Distributes the signal between the left and right channel. This will make it sound more "
                           "stereo. 0% will be mono, 100% will be full stereo.");
    sizeCaption = makeCaption ("SIZE");
    sizeKnob = makeKnob ("Yellow", 50, P::talvSize, -1,
                         "Sets the size of the talvora synthesis. This will modify the total length of the delays. "
                         "All separate\rdelay times in the network will scale proportionally.");
    gainCaption = makeCaption ("GAIN");
    gainCaption->setName ("gain");
    gainKnob = makeKnob ("Yellow", 50, P::talvGain, -1,
                         "With the Gain knob you can adjust the volume of the Talvora synthesis.");

    typeCaption = makeCaption ("TYPE");
    modelBox = makeComboBox ("Set the model of the talvora synthesis.", *this);

    editButton = std::make_unique<juce::ToggleButton> ("edit model");
    editButton->setButtonText ("EDIT");
    editButton->setTooltip ("Edit the delay times.");
    // The button flips its own state on a click, so buttonClicked sees the new state when it
    // decides whether to show or hide the model editor.
    editButton->setClickingTogglesState (true);
    editButton->setColour (juce::ToggleButton::textColourId, juce::Colours::black);
    editButton->addListener (this);
    addAndMakeVisible (*editButton);

    freezeCaption = makeCaption ("FREEZE", 13.0f, juce::Justification::centredLeft);
    freezeButton = makeToggle ("Activate the freeze mode. This gives you a sound loop with 100 percent feedback "
                               "before the sound enters the Talvora.",
                               *this);
    timeCaption = makeCaption ("TIME");
    timeKnob = makeKnob ("Yellow", 50, P::talvTime, -1,
                         "Sets the time of the feedback delay and the time of a windowed cycle.");
    windowedCaption = makeCaption ("WIND", 13.0f, juce::Justification::centredLeft);
    windowedButton = makeToggle (utf8 ("Wind stands for \xe2\x80\x98Windowed Mode\xe2\x80\x99. It will add a Hanning "
                                       "envelope to the\rsignal before it enters the Talvora. With the windowed mode "
                                       "you get less cancellation effects."),
                                 *this);
    widthCaption = makeCaption ("WIDTH");
    widthKnob = makeKnob ("Yellow", 50, P::talvWidth, -1,
                          "Sets the width of the Window. A small amount is a smaller window proportional to the time "
                          "parameter.");
    setSize (553, 80);
}

void GlissaroTalvoraComponent::resized()
{
    onButton->setBounds (6, 25, 25, 25);
    renderCaption->setBounds (25, 0, 58, 20);
    renderKnob->setBounds (33, 18, 42, 52);
    densityCaption->setBounds (77, 0, 58, 20);
    densityKnob->setBounds (85, 18, 42, 52);
    spreadCaption->setBounds (129, 0, 58, 20);
    spreadKnob->setBounds (137, 18, 42, 52);
    sizeCaption->setBounds (189, 0, 42, 20);
    sizeKnob->setBounds (189, 18, 42, 52);
    gainCaption->setBounds (236, 0, 51, 20);
    gainKnob->setBounds (241, 18, 42, 52);
    typeCaption->setBounds (289, 0, 80, 20);
    // Wide enough for the longest model name: from the GAIN knob to the FREEZE switch.
    modelBox->setBounds (285, 28, 96, 20);
    editButton->setBounds (304, 53, 60, 18);
    freezeCaption->setBounds (367, 0, 50, 20);
    freezeButton->setBounds (378, 25, 25, 25);
    timeCaption->setBounds (414, 0, 42, 20);
    timeKnob->setBounds (414, 18, 42, 52);
    windowedCaption->setBounds (453, 0, 50, 20);
    windowedButton->setBounds (461, 25, 25, 25);
    widthCaption->setBounds (488, 0, 51, 20);
    widthKnob->setBounds (493, 18, 42, 52);
}

EditorComponent* GlissaroTalvoraComponent::sectionArea() const
{
    // Only the direct parent is tried. If the panel sits in any other container this returns null,
    // and the model-editor actions are skipped.
    return dynamic_cast<EditorComponent*> (getParentComponent());
}

void GlissaroTalvoraComponent::ensureActive()
{
    // talvActive counts as on for any value above 0, here and in update, and such a value is left
    // as it is.
    if (read (P::talvActive) > 0.0f)
        return;
    write (P::talvActive, 1.0f);
    // Setting the switch without a notification keeps buttonClicked from being re-entered and from
    // requesting another render.
    onButton->setToggleState (true, juce::dontSendNotification);
}

void GlissaroTalvoraComponent::refreshModelEditor()
{
    if (auto* area = sectionArea())
        if (area->modelEditor != nullptr && area->modelEditor->isVisible())
            area->modelEditor->update();
}

void GlissaroTalvoraComponent::showModelEditor (EditorComponent& area, bool show)
{
    area.showModelEditor (show);
}

void GlissaroTalvoraComponent::sliderValueChanged (juce::Slider* slider)
{
    // Every knob, including spread, gain, time and width, switches the synthesis on.
    ensureActive();
    // These three change the delay times the model editor shows.
    if (slider == densityKnob.get() || slider == renderKnob.get() || slider == sizeKnob.get())
        refreshModelEditor();
}

void GlissaroTalvoraComponent::buttonClicked (juce::Button* button)
{
    if (button == onButton.get())
    {
        // The on switch writes its state directly and skips ensureActive, so it is the only
        // control here that can switch the synthesis off.
        write (P::talvActive, switchValue (*onButton));
        write (P::renderRequest, 0.0f);
    }
    else if (button == windowedButton.get() || button == freezeButton.get())
    {
        ensureActive();
        // Windowed and freeze share one path. The update afterwards re-enables the time and width
        // knobs to match the new switches.
        write (button == windowedButton.get() ? P::talvWindowed : P::talvFreeze, switchValue (*button));
        write (P::renderRequest, 0.0f);
        update();
    }
    else if (button == editButton.get())
    {
        auto* area = sectionArea();
        if (area == nullptr)
            return;
        // The switch's new toggle state is the show flag. The update that follows sets the switch
        // again from the engine's delaysVisible.
        showModelEditor (*area, editButton->getToggleState());
        update();
    }
}

void GlissaroTalvoraComponent::comboBoxChanged (MComboBox* box)
{
    if (box != modelBox.get())
        return;
    ensureActive();
    // The engine takes only a loaded model other than the current one, and re-renders itself.
    write (P::talvType, (float) (modelBox->getSelectedId() - 1));
    // Runs after the write, so a model editor that is shown reads the new model's delays.
    refreshModelEditor();
}

void GlissaroTalvoraComponent::update()
{
    // The list is rebuilt from scratch, so each model's id is its index + 1 and always matches the
    // engine's table order.
    modelBox->clear();
    if (engine != nullptr)
        for (int i = 0; i < engine->getNumModels(); ++i)
            modelBox->addItem (engine->getModelName (i), i + 1);
    // For example, talvType 2 selects id 3, the third model. Without an engine read gives 0, and
    // the id points at an empty list.
    modelBox->setSelectedId ((int) (read (P::talvType) + 1.0f), juce::dontSendNotification);

    const bool frozen = read (P::talvFreeze) != 0.0f;
    const bool windowed = read (P::talvWindowed) != 0.0f;
    freezeButton->setToggleState (frozen, juce::dontSendNotification);
    windowedButton->setToggleState (windowed, juce::dontSendNotification);
    // Width applies only in windowed mode. Time serves both the windowed cycle and the freeze
    // loop, so it stays enabled if either is on.
    widthKnob->setEnabled (windowed);
    onButton->setToggleState (read (P::talvActive) > 0.0f, juce::dontSendNotification);
    timeKnob->setEnabled (windowed || frozen);
    // With no engine, the EDIT switch shows off.
    editButton->setToggleState (engine != nullptr && engine->delaysVisible, juce::dontSendNotification);
}
}
