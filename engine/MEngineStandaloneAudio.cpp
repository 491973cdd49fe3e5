// The standalone program's device set-up: the engine is the audio callback
// of its own device manager, and the MIDI inputs feed its MIDI collector.

#include "engine/MEngine.h"
#include "engine/persistence/SavedDeviceState.h"

#include <cstdio>

namespace talvora
{
void MEngine::initialiseStandaloneAudio()
{
    standaloneAudio = true;
    deviceManager = std::make_unique<juce::AudioDeviceManager>();
    deviceManager->addAudioCallback (this);

    const auto midiInputs = juce::MidiInput::getAvailableDevices();
    const auto saved = SavedDeviceState::read (getAudioSettingsFile());
    for (const auto& identifier : saved.midiInputsToEnable (midiInputs))
        deviceManager->setMidiInputDeviceEnabled (identifier, true);

    // No inputs, a stereo output, the device's own rate and 256-sample
    // buffers; a saved device that cannot open gives way to the default one.
    juce::AudioDeviceManager::AudioDeviceSetup preferred;
    preferred.bufferSize = 256;
    const auto error = deviceManager->initialise (0, 2, saved.document.get(), true, {}, &preferred);

    // The device manager keeps the registrations of the enabled inputs only
    // and delivers their messages; the settings page registers an input it
    // switches on later.
    for (const auto& input : midiInputs)
        deviceManager->addMidiInputDeviceCallback (input.identifier, &midiCollector);

    if (deviceManager->getCurrentAudioDevice() == nullptr)
        std::printf ("no audio output device: %s\n",
                     (error.isNotEmpty() ? error : juce::String ("none available")).toRawUTF8());
}

void MEngine::detachStandaloneAudio()
{
    if (! standaloneAudio || deviceManager == nullptr)
        return;

    deviceManager->removeAudioCallback (this);
    for (const auto& input : juce::MidiInput::getAvailableDevices())
        deviceManager->removeMidiInputDeviceCallback (input.identifier, &midiCollector);
}
}
