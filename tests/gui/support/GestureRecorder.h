#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace talvora::gui
{
/** Listens to a processor as a host would and keeps what it heard, in order:
    "begin N", "value N=0.500", "end N" for slot N (values with three decimals). */
class GestureRecorder : public juce::AudioProcessorListener
{
public:
    explicit GestureRecorder (juce::AudioProcessor& processor);
    ~GestureRecorder() override;

    juce::StringArray heard;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

private:
    juce::AudioProcessor& processor;
};
}
