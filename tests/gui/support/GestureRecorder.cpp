/*
 * Registers as a listener on the processor for its lifetime and appends, in the order the
 * processor reports them, "begin", "value" with three decimals, and "end" lines for each parameter
 * slot; other processor changes are ignored.
 */
#include "support/GestureRecorder.h"

namespace talvora::gui
{
GestureRecorder::GestureRecorder (juce::AudioProcessor& p) : processor (p)
{
    processor.addListener (this);
}

GestureRecorder::~GestureRecorder()
{
    processor.removeListener (this);
}

void GestureRecorder::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    heard.add ("value " + juce::String (index) + "=" + juce::String (value, 3));
}

void GestureRecorder::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    heard.add ("begin " + juce::String (index));
}

void GestureRecorder::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    heard.add ("end " + juce::String (index));
}
}
