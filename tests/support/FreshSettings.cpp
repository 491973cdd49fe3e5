/*
 * Puts the engine's global settings, content folders and run mode back to their start values and
 * deletes the settings file. A Google Test listener runs this before every test in the binary.
 */
#include "support/FreshSettings.h"
#include "engine/persistence/ContentFolders.h"
#include "engine/GlobalSettings.h"
#include "platform/RunMode.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

namespace talvora::test
{
void restoreStartSettings()
{
    SettingsStore::getDefaultFile().deleteFile();

    GlobalSettings::fullAutomation = true;
    GlobalSettings::portamentoCurve = 100.0f;
    GlobalSettings::pitchbendDepth = 1.0f;
    GlobalSettings::pitchbendResamples = true;
    GlobalSettings::animateKeys = false;
    GlobalSettings::showTooltips = true;
    GlobalSettings::maxVoices = 8;
    GlobalSettings::numberOfKeys = 49;
    GlobalSettings::lowestKey = 36;
    GlobalSettings::highestKey = 84;
    GlobalSettings::userPresetsPath = juce::File();
    GlobalSettings::testTone = false;
    GlobalSettings::saveSettingsFile = true;
    ContentFolders::lastOpenFolder = juce::File();
    ContentFolders::lastSaveFolder = juce::File();
    RunMode::set (RunMode::Kind::plugin);
}

namespace
{
struct FreshSettingsListener : ::testing::EmptyTestEventListener
{
    void OnTestStart (const ::testing::TestInfo&) override { restoreStartSettings(); }
};

// The listener is appended during static initialisation, before any test starts. Google Test then
// owns the listener.
const bool registered = []
{
    ::testing::UnitTest::GetInstance()->listeners().Append (new FreshSettingsListener());
    return true;
}();
}
}
