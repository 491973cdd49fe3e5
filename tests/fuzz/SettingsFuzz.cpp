// Fuzz target of the settings file: any bytes as the stored preferences, read
// through the settings store and the engine's settings load. The program-wide
// settings and the engine's own must end inside the ranges the engine relies
// on, and what was read can be saved again.

#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "engine/voices/VoiceManager.h"
#include "platform/SettingsStore.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace talvora;
    using fuzz::require;
    auto& engine = fuzz::getQuietEngine();

    const SettingsStore store (fuzz::writeInput ("Settings.xml", data, size));
    engine.loadSettings (store);

    const int voices = GlobalSettings::maxVoices.load();
    require (voices >= 1 && voices <= VoiceManager::maxVoiceSlots);
    require (engine.getNumVoices() >= 1 && engine.getNumVoices() <= VoiceManager::maxVoiceSlots);
    const int low = GlobalSettings::lowestKey.load(), high = GlobalSettings::highestKey.load();
    require (low >= 0 && low <= high && high <= 127);

    // The play order stays a permutation of the 128 keys.
    std::vector<int> keys;
    engine.getKeysByRecency (keys);
    require (keys.size() == 128);
    std::vector<bool> seen (128, false);
    for (int key : keys)
    {
        require (key >= 0 && key < 128 && ! seen[(size_t) key]);
        seen[(size_t) key] = true;
    }

    SettingsStore saved (fuzz::getScratchFolder().getChildFile ("Saved.xml"));
    engine.saveSettings (saved);
    return 0;
}
