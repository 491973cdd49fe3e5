#pragma once

#include "engine/GlissaroAudioProcessor.h"
#include "ui/editor/EngineBase.h"
#include "ui/widgets/LevelMeters.h"
#include "ui/widgets/MLabel.h"
#include "ui/widgets/PitchBendSlider.h"
#include "ui/widgets/RotaryKnob.h"

namespace talvora::snapshot
{
/** The engine-bound widgets on a processor of their own: knobs (each with
    its component ID set to its parameter's name), a parameter label, the
    pitch wheel and a stereo meter showing two fixed levels. */
class LiveWidgets : public juce::Component,
                    public EngineBase
{
public:
    LiveWidgets();
    ~LiveWidgets() override;

    GlissaroAudioProcessor& getProcessor() noexcept { return processor; }
    void paint (juce::Graphics&) override;

private:
    void addKnob (RotaryKnob& knob, int parameterId, int x, int y);

    GlissaroAudioProcessor processor;
    RotaryKnob volume { "Black" }, cutoff { "Red" }, coarse { "Yellow" }, pan { "GreenPan" }, size { "Env2" };
    MLabel voices { "voices", "" };
    PitchBendSlider wheel;
    StereoMeter meter;
};
}
