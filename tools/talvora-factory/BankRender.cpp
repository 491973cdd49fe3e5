#include "tools/talvora-factory/BankRender.h"
#include "tools/talvora-render/OfflineRenderer.h"

#include "engine/persistence/ContentFolders.h"
#include "engine/GlissaroAudioProcessor.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvoraPool.h"

#include <cmath>

namespace talvora
{
const std::vector<int>& BankRender::noteKeys()
{
    static const std::vector<int> keys { 60 };
    return keys;
}

const std::vector<int>& BankRender::chordKeys()
{
    static const std::vector<int> keys { 48, 64, 67, 72 };
    return keys;
}

BankRender::Levels BankRender::Levels::of (const juce::AudioBuffer<float>& audio)
{
    Levels levels;
    double sum = 0.0;
    float peak = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        const auto* s = audio.getReadPointer (ch);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            if (! std::isfinite (s[i]))
            {
                levels.finite = false;
                continue;
            }
            peak = juce::jmax (peak, std::abs (s[i]));
            sum += (double) s[i] * s[i];
        }
    }
    const auto count = juce::jmax (1, audio.getNumChannels() * audio.getNumSamples());
    levels.peakDb = juce::Decibels::gainToDecibels (peak, -120.0f);
    levels.rmsDb = juce::Decibels::gainToDecibels ((float) std::sqrt (sum / count), -120.0f);
    return levels;
}

bool BankRender::render (const juce::File& preset, const std::vector<int>& keys, juce::AudioBuffer<float>& audio,
                         juce::String& error)
{
    RenderOptions options;
    options.sampleRate = sampleRate;
    options.seconds = lengthSeconds;
    options.blockSize = 512;
    for (const int key : keys)
        options.notes.push_back ({ key, 0.0, holdSeconds, velocity });

    bool loaded = true, settled = true;
    const bool rendered = OfflineRenderer::render (options, audio, error, [&] (GlissaroAudioProcessor& processor)
    {
        auto& engine = processor.getEngine();
        loaded = engine.loadPresetFile (preset);
        settled = loaded && waitForClouds (engine, keys, error);
    });

    if (! loaded)
        error = "cannot load " + preset.getFullPathName();
    return rendered && loaded && settled;
}

bool BankRender::waitForClouds (MEngine& engine, const std::vector<int>& keys, juce::String& error)
{
    if (! engine.isTalvoraActive())
        return true;

    juce::String order;
    for (const int key : keys)
        order << key << ",";
    engine.parseSortedNotes (order);
    engine.runDeferredWork();
    engine.requestStampedFullRender (true);

    // A guard against a render that never ends, far beyond any preset's own time.
    auto& pool = engine.getPool();
    const auto start = juce::Time::getMillisecondCounter();
    for (const int key : keys)
        while (! pool.isSettled (key))
        {
            if (juce::Time::getMillisecondCounter() - start > 600000u)
            {
                error = "the delay clouds did not finish rendering";
                return false;
            }
            juce::Thread::sleep (2);
        }
    return true;
}

juce::Array<juce::File> BankRender::listPresets (const juce::File& factoryPresetsFolder)
{
    auto presets = ContentFolders::listFiles (factoryPresetsFolder, ".tlv");
    auto folders = factoryPresetsFolder.findChildFiles (juce::File::findDirectories, false);
    folders.sort();
    for (const auto& folder : folders)
        presets.addArray (ContentFolders::listFiles (folder, ".tlv"));
    return presets;
}
}
