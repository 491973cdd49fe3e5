#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace talvora
{
/** The standalone program's device state as its start-up finds it in
    "AudioAndMidiSettings.xml" (written by the Audio and MIDI settings page).

    No file (or a folder in its place) is the first start: the default
    devices open and every MIDI input is switched on. A file that cannot be
    read or parsed gives the default devices and no MIDI input; a parsed file
    gives the device manager's state document, which the device manager
    checks itself (anything but its own DEVICESETUP element opens the
    defaults). */
struct SavedDeviceState
{
    bool firstStart = false;
    std::unique_ptr<juce::XmlElement> document;

    /** Files larger than this are not device states of ours; they are read as unreadable. */
    static constexpr juce::int64 maxFileSize = 1 << 20;

    static SavedDeviceState read (const juce::File& file);

    /** The MIDI inputs the start-up switches on: every one present on the first start, else none. */
    juce::StringArray midiInputsToEnable (const juce::Array<juce::MidiDeviceInfo>& present) const;
};
}
