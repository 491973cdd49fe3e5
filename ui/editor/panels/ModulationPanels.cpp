/*
 * Four section panels that place modulation knobs and toggles at fixed pixel positions and keep
 * them in step with the engine through the SectionPanel helpers. VCFModulation reads the filter
 * page value to point two of its knobs at either the main filter or the pre-filter, and enables
 * its knobs from the on switch of the filter shown. TalvModulation switches the clouds on when any
 * of its knobs moves, and enables its two amount knobs from the freeze and delay-count values.
 * VCOModulation maps each of its four toggles to a target id, writes the toggle state there, then
 * writes the render request id.
 */
#include "ui/editor/panels/ModulationPanels.h"

#include "engine/MEngine.h"

namespace talvora
{
namespace
{
// The engine ids this file reads, writes or rebinds by name; knobs bound to other ids take them as
// literals in the constructors.
constexpr int filterPageId = 30, mainFilterOnId = 26, preFilterOnId = 84;
constexpr int vcfLfoId = 31, vcfEnv2Id = 33, preFilterLfoId = 88, preFilterEnv2Id = 89;
constexpr int talvFreezeId = 97, talvDelaysId = 94, talvActiveId = 98;
constexpr int vco1PitchId = 71, vco2PitchId = 72, vco1ShapeId = 73, vco2ShapeId = 74;
constexpr int renderRequestId = 99;
const auto centredLeft = juce::Justification::centredLeft;
}

//==============================================================================
VCFModulation::VCFModulation()
{
    lfoCaption = makeCaption ("LFO");
    lfoKnob = makeKnob ("Green", 80, vcfLfoId, -1, "Change the LFO modulation amount. ");
    env1Caption = makeCaption ("ENV-1");
    env1Knob = makeKnob ("Env1Pan", 80, 32, -1, "Change the ENV-1 modulation amount. ");
    env2Caption = makeCaption ("ENV-2");
    env2Knob = makeKnob ("Env2Pan", 50, vcfEnv2Id, -1, "Change the ENV-2 modulation amount. ");
    veloCaption = makeCaption ("VELO");
    veloKnob = makeKnob ("GrayPan", 50, 34, -1, "Change the velocity modulation amount.");
    keyCaption = makeCaption ("KEY");
    keyKnob = makeKnob ("GrayPan", 50, 35, -1, "Change the key tracking modulation amount.");
    // resized places the children at absolute coordinates inside this fixed size. The rightmost
    // knob ends at 214 + 42 = 256, within the width of 268.
    setSize (268, 80);
}

void VCFModulation::resized()
{
    lfoCaption->setBounds (6, 0, 42, 20);
    lfoKnob->setBounds (6, 18, 42, 52);
    env1Caption->setBounds (54, 0, 50, 20);
    env1Knob->setBounds (58, 18, 42, 52);
    env2Caption->setBounds (106, 0, 50, 20);
    env2Knob->setBounds (110, 18, 42, 52);
    veloCaption->setBounds (162, 0, 42, 20);
    veloKnob->setBounds (162, 18, 42, 52);
    keyCaption->setBounds (214, 0, 42, 20);
    keyKnob->setBounds (214, 18, 42, 52);
}

void VCFModulation::update()
{
    // Switches are stored as floats and count as on above 0.5, so 1.0 selects the pre-filter page
    // and 0.0 the main filter.
    const bool prePage = read (filterPageId) > 0.5f;
    const bool active = read (prePage ? preFilterOnId : mainFilterOnId) > 0.5f;

    // Only the LFO and ENV-2 knobs change binding. Each must re-read the engine after its
    // parameterId changes, or it would keep showing the other filter's value. For example, on the
    // pre-filter page lfoKnob moves from id 31 to id 88.
    lfoKnob->parameterId = prePage ? preFilterLfoId : vcfLfoId;
    env2Knob->parameterId = prePage ? preFilterEnv2Id : vcfEnv2Id;
    lfoKnob->updateFromEngine (false);
    env2Knob->updateFromEngine (false);

    // Enabling follows the filter of the page shown. With the pre-filter off, these knobs are
    // disabled even if the main filter is on.
    lfoKnob->setEnabled (active);
    env2Knob->setEnabled (active);
    // ENV-1, velocity and key have no pre-filter binding here, so on the pre-filter page they stay
    // disabled whatever active is.
    for (auto* knob : { env1Knob.get(), veloKnob.get(), keyKnob.get() })
        knob->setEnabled (active && ! prePage);
}

//==============================================================================
LFOModulation::LFOModulation()
{
    env1Caption = makeCaption ("ENV-1");
    // Unlike the other modulation knobs here, these two are bound at sub-index 0.
    env1Knob = makeKnob ("Env1Pan", 50, 43, 0, "Change the ENV-1 to LFO speed modulation in herz.");
    env2Caption = makeCaption ("ENV-2");
    env2Knob = makeKnob ("Env2Pan", 50, 44, 0, "Change the ENV-2 to LFO speed modulation in herz.");
    setSize (108, 80);
}

void LFOModulation::resized()
{
    env1Caption->setBounds (6, 0, 42, 20);
    env1Knob->setBounds (6, 18, 42, 52);
    env2Caption->setBounds (58, 0, 42, 20);
    env2Knob->setBounds (58, 18, 42, 52);
}

//==============================================================================
TalvModulation::TalvModulation()
{
    lfoCaption = makeCaption ("LFO");
    lfoKnob = makeKnob ("Green", 50, 91, -1, "Change the talvora modulation amount by the LFO.");
    env2Caption = makeCaption ("ENV-2", 14.0f);
    env2Knob = makeKnob ("Env2Pan", 50, 93, -1, "Change the talvora modulation amount by ENV-2.");
    delaysCaption = makeCaption ("N.DEL", 14.0f);
    delaysKnob = makeKnob ("Yellow", 80, talvDelaysId, -1, "Change the number of modulated delays.");
    setSize (186, 80);
}

void TalvModulation::resized()
{
    lfoCaption->setBounds (6, 0, 42, 20);
    lfoKnob->setBounds (6, 18, 42, 52);
    env2Caption->setBounds (54, 0, 50, 20);
    env2Knob->setBounds (58, 18, 42, 52);
    delaysCaption->setBounds (106, 0, 50, 20);
    delaysKnob->setBounds (110, 18, 42, 52);
}

// This runs after the knob has written its own value. The test also catches a negative stored
// value; once talvActiveId reads positive, further moves write nothing.
void TalvModulation::sliderValueChanged (juce::Slider*)
{
    if (! (read (talvActiveId) > 0.0f))
        write (talvActiveId, 1.0f);
}

void TalvModulation::update()
{
    // The amounts count as modulated unless freeze is below 0.5 and the delay count is below 1.
    // Freeze 0 with 2 delays is modulated; freeze 0 with 0 delays is not.
    const bool modulated = ! (read (talvFreezeId) < 0.5f && read (talvDelaysId) < 1.0f);
    lfoKnob->setEnabled (modulated);
    env2Knob->setEnabled (modulated);
    // The delay-count knob is never disabled, since raising the count is one way out of the
    // unmodulated state.
    delaysKnob->setEnabled (true);
}

//==============================================================================
VCOModulation::VCOModulation()
{
    lfoCaption = makeCaption ("LFO");
    lfoKnob = makeKnob ("Green", 50, 68, -1, "Change the LFO to pitch modulation in semitones.");
    env1Caption = makeCaption ("ENV-1");
    env1Knob = makeKnob ("Env1Pan", 50, 69, -1, "Change the ENV-1 to pitch modulation in semitones.");
    env2Caption = makeCaption ("ENV-2");
    env2Knob = makeKnob ("Env2Pan", 50, 70, -1, "Change the ENV-2 to pitch modulation in semitones.");
    shapeCaption = makeCaption ("SHAPE");
    pitchCaption = makeCaption ("PITCH");
    // These toggles flip their own state on click and report to this panel's buttonClicked.
    vco1ShapeButton = makeToggle ("Select VCO-1 as shape modulation target.", *this);
    vco2ShapeButton = makeToggle ("Select VCO-2 as shape modulation target.", *this);
    vco1PitchButton = makeToggle ("Select VCO-1 as pitch modulation target.", *this);
    vco2PitchButton = makeToggle ("Select VCO-2 as pitch modulation target.", *this);
    vco1Caption = makeCaption ("VCO-1", 13.0f, centredLeft);
    vco2Caption = makeCaption ("VCO-2", 13.0f, centredLeft);
    setSize (274, 80);
}

void VCOModulation::resized()
{
    lfoCaption->setBounds (6, 0, 42, 20);
    lfoKnob->setBounds (6, 18, 42, 52);
    env1Caption->setBounds (49, 0, 50, 20);
    env1Knob->setBounds (53, 18, 42, 52);
    env2Caption->setBounds (96, 0, 50, 20);
    env2Knob->setBounds (100, 18, 42, 52);
    shapeCaption->setBounds (143, 0, 46, 20);
    pitchCaption->setBounds (189, 0, 42, 20);
    vco1ShapeButton->setBounds (154, 19, 25, 25);
    vco2ShapeButton->setBounds (154, 41, 25, 25);
    vco1PitchButton->setBounds (196, 19, 25, 25);
    vco2PitchButton->setBounds (196, 41, 25, 25);
    vco1Caption->setBounds (223, 18, 50, 25);
    vco2Caption->setBounds (223, 40, 50, 25);
}

// Compares the pointer against the four owned toggles. Any other button, including nullptr, gives
// -1, which buttonClicked ignores.
int VCOModulation::targetIdOf (const juce::Button* button) const
{
    if (button == vco1PitchButton.get()) return vco1PitchId;
    if (button == vco2PitchButton.get()) return vco2PitchId;
    if (button == vco1ShapeButton.get()) return vco1ShapeId;
    if (button == vco2ShapeButton.get()) return vco2ShapeId;
    return -1;
}

void VCOModulation::buttonClicked (juce::Button* button)
{
    const int id = targetIdOf (button);
    if (id < 0)
        return;
    // The toggle has already flipped, so switchValue gives its new state as 1 or 0. The render
    // request is written only after the target value is in place.
    write (id, switchValue (*button));
    write (renderRequestId, 0.0f);
}

void VCOModulation::update()
{
    // dontSendNotification keeps these state changes out of buttonClicked, so syncing from the
    // engine never writes back. A target counts as selected from 0.5 up.
    for (auto* button : { vco1PitchButton.get(), vco2PitchButton.get(), vco1ShapeButton.get(), vco2ShapeButton.get() })
        button->setToggleState (read (targetIdOf (button)) >= 0.5f, juce::dontSendNotification);
}
}
