/*
 * Builds the ENV-1 panel: seven knobs bound to the Env-1 engine parameters, their captions and an
 * envelope display, all at fixed pixel positions. Each knob is made and bound once in the
 * constructor. update binds the same ids again, pulls the five shape knobs' values from the engine
 * and redraws the display. Slider changes reach sliderValueChanged, which redraws the display for
 * every knob but the two velocity ones.
 */
#include "ui/editor/panels/VCAComponent.h"

#include "engine/parameters/ParameterId.h"

namespace talvora
{
namespace
{
namespace P = ParameterId;
constexpr int boxWidth = 80;
constexpr float captionSize = 14.0f;
}

VCAComponent::VCAComponent()
{
    setName ("ENV-1");
    attackKnob = makeKnob ("Env1", boxWidth, P::env1Attack, -1,
                           "Change the attack time that the sound will take to reach its maximum volume once a key "
                           "has been pressed.");
    decayKnob = makeKnob ("Env1", boxWidth, P::env1Decay, -1,
                          "Change the decay time that the sound will take to reach its sustaining volume.");
    sustainKnob = makeKnob ("Env1", boxWidth, P::env1Sustain, -1, "Change the sustain volume.");
    releaseKnob = makeKnob ("Env1", boxWidth, P::env1Release, -1,
                            "Change the release time that the sound will take to dimish after a key has been released.");

    display = std::make_unique<EnvelopeDisplay>();
    addAndMakeVisible (*display);

    curveKnob = makeKnob ("Env1", boxWidth, P::env1AttackCurve, -1, "Change the attack curve. ");
    sensitivityKnob = makeKnob ("Env1Pan", boxWidth, P::env1Sensitivity, -1, "Change the velocity sensitivity.");
    curveCaption = makeCaption ("CURVE", captionSize);
    attackCaption = makeCaption ("A", captionSize);
    decayCaption = makeCaption ("D", captionSize);
    sustainCaption = makeCaption ("S", captionSize);
    releaseCaption = makeCaption ("R", captionSize);
    sensitivityCaption = makeCaption ("SENS", captionSize);
    velocityKnob = makeKnob ("Env1", boxWidth, P::env1Velocity, -1, "Change the velocity amount.");
    velocityCaption = makeCaption ("VELO", captionSize);
    setSize (410, 142);
}

void VCAComponent::resized()
{
    // Knobs sit 52 pixels apart from x 6 to x 214. Velocity and sensitivity start at 316, leaving
    // one knob's gap that sets the velocity pair apart. Captions lie at y 68, just above the knobs
    // at y 86.
    curveKnob->setBounds (6, 86, knobWidth, knobHeight);
    attackKnob->setBounds (58, 86, knobWidth, knobHeight);
    decayKnob->setBounds (110, 86, knobWidth, knobHeight);
    sustainKnob->setBounds (162, 86, knobWidth, knobHeight);
    releaseKnob->setBounds (214, 86, knobWidth, knobHeight);
    velocityKnob->setBounds (316, 86, knobWidth, knobHeight);
    sensitivityKnob->setBounds (368, 86, knobWidth, knobHeight);
    // The display spans the panel's full 410-pixel width, above the captions.
    display->setBounds (0, 10, 410, 54);
    curveCaption->setBounds (2, 68, 50, 20);
    attackCaption->setBounds (58, 68, 42, 20);
    decayCaption->setBounds (106, 68, 50, 20);
    sustainCaption->setBounds (162, 68, 42, 20);
    releaseCaption->setBounds (214, 68, 42, 20);
    velocityCaption->setBounds (316, 68, 42, 20);
    sensitivityCaption->setBounds (368, 68, 42, 20);
}

void VCAComponent::update()
{
    // Binding repeats the ids and the sub-index -1 that the constructor gave each knob, so each
    // knob points at its Env-1 parameter before any read.
    const std::pair<RotaryKnob*, int> bindings[] = {
        { attackKnob.get(), P::env1Attack },          { decayKnob.get(), P::env1Decay },
        { sustainKnob.get(), P::env1Sustain },        { releaseKnob.get(), P::env1Release },
        { curveKnob.get(), P::env1AttackCurve },      { sensitivityKnob.get(), P::env1Sensitivity },
        { velocityKnob.get(), P::env1Velocity },
    };
    for (auto [knob, id] : bindings)
    {
        knob->parameterId = id;
        knob->subIndex = -1;
    }
    // Only the five shape knobs are read from the engine here, and the display redraws after them
    // so it draws the values just read.
    for (auto* knob : { attackKnob.get(), decayKnob.get(), sustainKnob.get(), releaseKnob.get(), curveKnob.get() })
        knob->updateFromEngine (false);
    display->refresh();
}

void VCAComponent::sliderValueChanged (juce::Slider* slider)
{
    // Velocity settings do not change the shape drawn.
    if (slider != sensitivityKnob.get() && slider != velocityKnob.get())
        display->refresh();
}
}
