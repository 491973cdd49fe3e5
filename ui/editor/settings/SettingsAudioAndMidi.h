#pragma once

#include "ui/editor/EngineBase.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include "ui/widgets/MComboBox.h"

#include <memory>

namespace talvora
{
class MMidiInputListBox;

/** The Audio and MIDI page of the settings window: the standalone program's
    audio device type, output device, sample rate and buffer size, its MIDI
    inputs and the test tone. Every change the device manager accepts is
    saved to the device-state file at once; one it refuses is shown to the
    user and not saved. Without a device manager (the plug-in) the device box
    shows "Host", disabled, and changes do nothing. While no output device is
    open the page says so above the boxes. */
class SettingsAudioAndMidi : public juce::Component,
           public EngineBase,
           public MComboBox::Listener,
           public juce::Button::Listener
{
public:
    SettingsAudioAndMidi();
    ~SettingsAudioAndMidi() override;

    void attach() override;
    /** Lists the device types, the current type's outputs (only when the type
        changed since they were last listed), the current device's sample
        rates and buffer sizes, and shows the test-tone switch. */
    void update() override;

    void comboBoxChanged (MComboBox*) override;
    void buttonClicked (juce::Button*) override;

    std::unique_ptr<juce::Label> deviceTypeCaption, outputCaption, sampleRateCaption;
    std::unique_ptr<juce::Label> bufferSizeCaption, midiInputsCaption;
    std::unique_ptr<MComboBox> deviceTypeBox, outputBox, sampleRateBox, bufferSizeBox;
    std::unique_ptr<MMidiInputListBox> midiInputList;
    std::unique_ptr<juce::ToggleButton> testToneButton;
    /** Shown while the standalone program has no output device open. */
    std::unique_ptr<juce::Label> noDeviceMessage;

private:
    std::unique_ptr<juce::Label> makeCaption (const juce::String& text, int y);
    std::unique_ptr<MComboBox> makeBox (int y);
    void listOutputs (juce::AudioDeviceManager&);
    void listSampleRates (juce::AudioIODevice&);
    void listBufferSizes (juce::AudioIODevice&);
    /** Saves the device state, or tells the user why the device would not open. */
    void saveOrReport (const juce::String& error);

    /** The device type whose outputs the output box lists. */
    juce::String listedDeviceType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsAudioAndMidi)
};
}
