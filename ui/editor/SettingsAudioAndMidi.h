#pragma once

#include "ui/editor/EngineBase.h"

namespace talvora
{
/** The Audio and MIDI page of the settings window (the standalone program's devices). Its controls are still to come:
    for now an empty page of its size that takes part in the binding. */
class SettingsAudioAndMidi : public juce::Component,
           public EngineBase
{
public:
    SettingsAudioAndMidi() { setSize (600, 400); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsAudioAndMidi)
};
}
