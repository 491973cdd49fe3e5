/*
 * Builds the Env-2 editing panel: the curve display, time, level and curve knobs bound to the
 * current stage, the EARLY knob, and toggles for stage, repeat and centre. update reads the
 * current stage from the engine, rebinds the three stage knobs to that sub-index, sets every
 * toggle without notification and refreshes the display. Button clicks write to the engine and
 * then call update, while knob moves only refresh the display.
 */
#include "ui/editor/panels/TalvoraEnvelope.h"

#include "engine/MEngine.h"
#include "engine/parameters/ParameterId.h"

namespace talvora
{
namespace
{
namespace P = ParameterId;
constexpr int boxWidth = 80;
constexpr float captionSize = 14.0f;
const juce::String stageTooltip ("Select the envelope stage you want to edit.");
}

TalvoraEnvelope::TalvoraEnvelope()
{
    setName ("ENV-2");
    // The stage knobs start at sub-index 0; update rebinds them to the current stage.
    curveKnob = makeKnob ("Env2Pan", boxWidth, P::env2Curve, 0, "Change the curve a  within the current stage.");
    timeKnob = makeKnob ("Env2", boxWidth, P::env2Time, 0,
                         "Change the time that the sound will take to reach its level of the current stage.");
    display = std::make_unique<TalvEnvDisplay>();
    addAndMakeVisible (*display);
    levelKnob = makeKnob ("Env2", boxWidth, P::env2Level, 0,
                          "Change the level a the sound will reach within the current stage.");
    earlyCaption = makeCaption ("EARLY", captionSize);
    earlyKnob = makeKnob ("Env2", boxWidth, P::env2Early, -1,
                          "Move the ENV-2 modulation towards the pre-render process of the talvora. "
                          "The value is set as percentage of the total render time.");

    // The stage buttons show the engine's current stage; a click asks for it
    // and update sets the light, so they do not toggle themselves.
    auto makeStageButton = [this]
    {
        auto button = makeToggle (stageTooltip, *this);
        button->setClickingTogglesState (false);
        return button;
    };
    for (int i = 0; i < 4; ++i)
        stageButtons[(size_t) i] = makeStageButton();
    repeatButton = makeToggle ("Repeat all stages once the last stage has been reached.", *this);
    stageCaption = makeCaption ("STAGE", captionSize);
    timeCaption = makeCaption ("TIME", captionSize);
    levelCaption = makeCaption ("LEVEL", captionSize);
    curveCaption = makeCaption ("CURVE", captionSize);
    repeatCaption = makeCaption ("REPEAT", captionSize, juce::Justification::centredLeft);
    centerButton = makeToggle ("Center the value range to enable bidirectional envelope values [0, 1] -> [-0.5, 0.5].",
                               *this);
    centerButton->setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    centerCaption = makeCaption ("CENTER", captionSize, juce::Justification::centredLeft);
    // resized and update touch every entry of stageButtons, so index 4 must be filled before
    // setSize, which can call resized.
    stageButtons[4] = makeStageButton();
    setSize (420, 142);
}

void TalvoraEnvelope::resized()
{
    earlyKnob->setBounds (4, 86, knobWidth, knobHeight);
    // stageButtonX gives each button's x position; all the buttons share the row at y 91.
    for (size_t i = 0; i < stageButtons.size(); ++i)
        stageButtons[i]->setBounds (stageButtonX[i], 91, toggleSize, toggleSize);
    timeKnob->setBounds (185, 86, knobWidth, knobHeight);
    levelKnob->setBounds (237, 86, knobWidth, knobHeight);
    curveKnob->setBounds (289, 86, knobWidth, knobHeight);
    repeatButton->setBounds (341, 82, toggleSize, toggleSize);
    centerButton->setBounds (341, 106, toggleSize, toggleSize);
    display->setBounds (0, 10, 410, 54);
    earlyCaption->setBounds (0, 68, 50, 20);
    stageCaption->setBounds (89, 68, 60, 20);
    timeCaption->setBounds (185, 68, 42, 20);
    levelCaption->setBounds (234, 68, 50, 20);
    curveCaption->setBounds (287, 68, 50, 20);
    repeatCaption->setBounds (363, 82, 69, 25);
    centerCaption->setBounds (363, 106, 93, 25);
}

void TalvoraEnvelope::update()
{
    // The stage value is truncated to an int, so 2.0 lights the third button and gives sub-index
    // 2.
    const int stage = (int) read (P::env2Stage);
    // A stage the buttons cannot show leaves them as they are.
    if (stage >= 0 && stage < (int) stageButtons.size())
        for (size_t i = 0; i < stageButtons.size(); ++i)
            stageButtons[i]->setToggleState ((int) i == stage, juce::dontSendNotification);

    // Pointing each knob at the current stage's sub-index and then re-reading makes it show that
    // stage's value; updateFromEngine must come after the rebinding.
    for (auto [knob, id] : { std::pair { timeKnob.get(), (int) P::env2Time },
                             std::pair { levelKnob.get(), (int) P::env2Level },
                             std::pair { curveKnob.get(), (int) P::env2Curve } })
    {
        knob->parameterId = id;
        knob->subIndex = stage;
        knob->updateFromEngine (false);
    }

    // Repeat counts as on for any nonzero value, centre only above 0.5.
    repeatButton->setToggleState (read (P::env2Repeat) != 0.0f, juce::dontSendNotification);
    centerButton->setToggleState (read (P::env2Center) > 0.5f, juce::dontSendNotification);
    // EARLY can be edited only while the clouds are on, the same condition under which the display
    // draws its marker.
    earlyKnob->setEnabled (read (P::talvActive) > 0.5f);
    display->refresh();
}

void TalvoraEnvelope::sliderValueChanged (juce::Slider*)
{
    // The knob has already written its value, so refresh draws the changed envelope.
    display->refresh();
}

void TalvoraEnvelope::buttonClicked (juce::Button* button)
{
    if (engine == nullptr)
        return;

    // A stage click only requests the stage; the button lights up in the update call at the end.
    for (size_t i = 0; i < stageButtons.size(); ++i)
        if (button == stageButtons[i].get())
            engine->setValueNotifyingHost (P::env2Stage, (float) i, 0);

    if (button == repeatButton.get() || button == centerButton.get())
    {
        // Repeat and centre are written with the toggle's new state, then the render request id is
        // written.
        engine->setValueNotifyingHost (button == repeatButton.get() ? P::env2Repeat : P::env2Center,
                                       switchValue (*button), 1);
        write (P::renderRequest, 0.0f);
    }
    // update runs after every click, even on buttons this panel does not match, and re-syncs all
    // controls from the engine.
    update();
}
}
