/*
 * Describes and plays the takes a preset is heard in. The builders fill each take's keys,
 * velocity, hold, wheel and touches. render turns a take into notes and controller events for
 * OfflineRenderer, loads the preset, sets the wheel, waits for the engine to settle and plays a
 * silent lead-in before the first note. Levels::of reads peak and RMS from the result, and
 * listPresets gathers the preset files.
 */
#include "tools/talvora-factory/BankRender.h"
#include "tools/talvora-render/OfflineRenderer.h"

#include "engine/persistence/ContentFolders.h"
#include "engine/GlissaroAudioProcessor.h"
#include "engine/MEngine.h"
#include "engine/clouds/MTalvoraPool.h"

#include <cmath>
#include <iterator>

namespace talvora
{
BankRender::Take BankRender::note (int key, int velocity)
{
    // A wheel of -1 means render sends no wheel message at all.
    return { { key }, velocity, noteHoldSeconds, false, -1, {} };
}

BankRender::Take BankRender::velocitySweep()
{
    // The loop yields 1, 9, 17 … 121 (16 touches), and 127 is appended, making 17 touches in all.
    Take take { { middleKey }, 127, touchHoldSeconds, false, -1, {} };
    for (int velocity = 1; velocity < 127; velocity += 8)
        take.touches.push_back (velocity);
    take.touches.push_back (127);
    return take;
}

BankRender::Take BankRender::chord (int wheel)
{
    return { { std::begin (chordKeys), std::end (chordKeys) }, 127, chordHoldSeconds, false, wheel, {} };
}

BankRender::Take BankRender::sweep (int key)
{
    return { { key }, 127, noteHoldSeconds, true, -1, {} };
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
            // Non-finite samples only clear the flag and are left out of peak and sum, yet they
            // still count in the RMS divisor below.
            if (! std::isfinite (s[i]))
            {
                levels.finite = false;
                continue;
            }
            peak = juce::jmax (peak, std::abs (s[i]));
            sum += (double) s[i] * s[i];
        }
    }
    // The floor of 1 keeps an empty buffer from dividing by zero, so it reads -120 dB peak and
    // RMS.
    const auto count = juce::jmax (1, audio.getNumChannels() * audio.getNumSamples());
    levels.peakDb = juce::Decibels::gainToDecibels (peak, -120.0f);
    levels.rmsDb = juce::Decibels::gainToDecibels ((float) std::sqrt (sum / count), -120.0f);
    return levels;
}

bool BankRender::render (const juce::File& preset, const Take& take, juce::AudioBuffer<float>& audio,
                         juce::String& error)
{
    RenderOptions options;
    options.sampleRate = sampleRate;
    // A velocity sweep lasts one touchSeconds slot per touch instead of lengthSeconds; each touch
    // starts at the beginning of its slot.
    options.seconds = take.touches.empty() ? lengthSeconds : (double) take.touches.size() * touchSeconds;
    options.blockSize = 512;
    for (const int key : take.keys)
    {
        if (take.touches.empty())
            options.notes.push_back ({ key, 0.0, take.holdSeconds, take.velocity });
        for (size_t i = 0; i < take.touches.size(); ++i)
            options.notes.push_back ({ key, (double) i * touchSeconds, take.holdSeconds, take.touches[i] });
    }
    if (take.wheelSweep)
    {
        // A steady push: a step every 20 ms, as a wheel sends while it moves.
        const int steps = juce::roundToInt (take.holdSeconds / 0.02);
        for (int i = 0; i <= steps; ++i)
            options.controllers.push_back ({ 1, take.holdSeconds * i / steps, 127 * i / steps });
    }

    bool loaded = true, settled = true;
    const bool rendered = OfflineRenderer::render (options, audio, error, [&] (GlissaroAudioProcessor& processor)
    {
        auto& engine = processor.getEngine();
        {
            // The preset load runs under the process-wide lock; the wheel message and settle that
            // follow run outside it.
            const std::lock_guard<std::mutex> shared (OfflineRenderer::processWideStateLock());
            loaded = engine.loadPresetFile (preset);
        }
        // This thread plays the blocks, so it hands the engine the wheel as
        // the audio thread would; the settle then renders what it changed.
        if (loaded && take.wheel >= 0)
            engine.handleMidiMessage (juce::MidiMessage::controllerEvent (1, 1, take.wheel));
        // A failed load leaves settled false, so the lead-in below is skipped.
        settled = loaded && settle (engine, take.keys, error);

        // A player's engine runs on between the load and the first note: the
        // master volume has ramped to the preset's own by then.
        juce::AudioBuffer<float> silence (2, options.blockSize);
        juce::MidiBuffer none;
        // The lead-in runs in whole 512-sample blocks, so it may run slightly past leadInSeconds.
        for (int done = 0; settled && done < (int) (leadInSeconds * sampleRate); done += options.blockSize)
        {
            silence.clear();
            processor.processBlock (silence, none);
        }
    });

    // A load failure replaces any error text the renderer set.
    if (! loaded)
        error = "cannot load " + preset.getFullPathName();
    return rendered && loaded && settled;
}

bool BankRender::settle (MEngine& engine, const std::vector<int>& keys, juce::String& error)
{
    juce::String order;
    for (const int key : keys)
        order << key << ",";
    // The keys reach the engine as comma-separated text, then deferred work and a full render are
    // requested before waiting.
    engine.parseSortedNotes (order);
    engine.runDeferredWork();
    engine.requestStampedFullRender (true);

    // A guard against a render that never ends, far beyond any preset's own time.
    auto& pool = engine.getPool();
    const auto start = juce::Time::getMillisecondCounter();
    for (const int key : keys)
        while (! pool.isSettled (key))
        {
            // The 600000 ms limit (ten minutes) is shared by all keys, measured from one start.
            if (juce::Time::getMillisecondCounter() - start > 600000u)
            {
                error = "the engine did not settle after the load";
                return false;
            }
            juce::Thread::sleep (2);
        }
    return true;
}

juce::Array<juce::File> BankRender::listPresets (const juce::File& factoryPresetsFolder)
{
    // The top folder's presets come first, then each subfolder's in sorted folder order; deeper
    // folders are not searched.
    auto presets = ContentFolders::listFiles (factoryPresetsFolder, ".tlv");
    auto folders = factoryPresetsFolder.findChildFiles (juce::File::findDirectories, false);
    folders.sort();
    for (const auto& folder : folders)
        presets.addArray (ContentFolders::listFiles (folder, ".tlv"));
    return presets;
}
}
