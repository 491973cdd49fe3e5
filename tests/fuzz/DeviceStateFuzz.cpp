// Fuzz target of the standalone program's device state file: any bytes as
// "AudioAndMidiSettings.xml", read as the start-up reads it and handed, when
// it parses, to a device manager as its saved state. The device manager
// offers no audio device types here, so only the reading is under test.

#include "engine/persistence/SavedDeviceState.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

namespace
{
struct DevicelessManager : juce::AudioDeviceManager
{
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>&) override {}
};
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace talvora;
    static DevicelessManager manager;

    const auto state = SavedDeviceState::read (fuzz::writeInput ("AudioAndMidiSettings.xml", data, size));
    fuzz::require (! state.firstStart);
    fuzz::require (state.midiInputsToEnable ({ juce::MidiDeviceInfo ("Keys", "k1") }).isEmpty());

    if (state.document != nullptr)
    {
        juce::AudioDeviceManager::AudioDeviceSetup preferred;
        preferred.bufferSize = 256;
        manager.initialise (0, 2, state.document.get(), true, {}, &preferred);
        fuzz::require (manager.getCurrentAudioDevice() == nullptr);
    }
    return 0;
}
