#pragma once

#include "ui/editor/panels/SectionPanel.h"

namespace talvora
{
/** The filter's modulation amounts (LFO, ENV-1, ENV-2, velocity, key). On the
    pre-filter page the LFO and ENV-2 knobs edit the pre-filter's amounts and
    the other three are disabled; every knob is disabled while the filter of
    the page shown is off. */
class VCFModulation : public SectionPanel
{
public:
    VCFModulation();
    void resized() override;
    void update() override;

    std::unique_ptr<juce::Label> lfoCaption, env1Caption, env2Caption, veloCaption, keyCaption;
    std::unique_ptr<RotaryKnob> lfoKnob, env1Knob, env2Knob, veloKnob, keyKnob;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VCFModulation)
};

/** The envelopes' modulation of the LFO speed. */
class LFOModulation : public SectionPanel
{
public:
    LFOModulation();
    void resized() override;

    std::unique_ptr<juce::Label> env1Caption, env2Caption;
    std::unique_ptr<RotaryKnob> env1Knob, env2Knob;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOModulation)
};

/** The delay clouds' modulation: LFO and ENV-2 amounts and the number of
    modulated delays. Any knob switches the clouds on; the two amounts are
    disabled while nothing is modulated (freeze off and no modulated delay). */
class TalvModulation : public SectionPanel
{
public:
    TalvModulation();
    void resized() override;
    void update() override;
    void sliderValueChanged (juce::Slider*) override;

    std::unique_ptr<juce::Label> lfoCaption, env2Caption, delaysCaption;
    std::unique_ptr<RotaryKnob> lfoKnob, env2Knob, delaysKnob;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalvModulation)
};

/** The oscillators' pitch modulation amounts and the four targets (shape and
    pitch of each oscillator); a target change re-renders the clouds. */
class VCOModulation : public SectionPanel,
                      public juce::Button::Listener
{
public:
    VCOModulation();
    void resized() override;
    void update() override;
    void buttonClicked (juce::Button*) override;

    std::unique_ptr<juce::Label> lfoCaption, env1Caption, env2Caption, shapeCaption, pitchCaption,
                                 vco1Caption, vco2Caption;
    std::unique_ptr<RotaryKnob> lfoKnob, env1Knob, env2Knob;
    std::unique_ptr<juce::TextButton> vco1ShapeButton, vco2ShapeButton, vco1PitchButton, vco2PitchButton;

private:
    /** The id each target button writes. */
    int targetIdOf (const juce::Button*) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VCOModulation)
};
}
