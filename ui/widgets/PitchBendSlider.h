#pragma once

#include "ui/editor/EngineBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace talvora
{
/** The pitch wheel message the editor's pitch controls send: on the engine's
    MIDI channel, or channel 1 when the engine listens to all (0). */
juce::MidiMessage makePitchWheelMessage (int engineMidiChannel, int value);

/** The vertical pitch wheel: its position goes to the engine as pitch-wheel
    messages, as if from MIDI input, and it springs back to the centre (8192)
    when released. It does not listen to the engine's broadcasts; the owner
    sets its range, style and position. */
class PitchBendSlider : public juce::Slider,
                        public EngineBase,
                        private juce::Slider::Listener
{
public:
    static constexpr int centre = 8192;

    PitchBendSlider() = default;
    ~PitchBendSlider() override;

    /** Centres the wheel (one message when it moves) and listens to itself;
        the walk of the base is not run, so no engine broadcast reaches it. */
    void attach() override;

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchBendSlider)
};
}
