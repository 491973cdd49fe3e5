// Delay-ring memory that follows use: voices hold rings only while the clouds
// are on, loops only where something is frozen, and every path that switches
// or resizes the clouds leaves each sounding voice on rings it owns.

#include "engine/MEngine.h"
#include "engine/clouds/MTalvora.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"
#include "engine/voices/VoiceManager.h"
#include "engine/dsp/DelayNetwork.h"
#include "support/RealtimeGuard.h"
#include "support/SignalAnalysis.h"
#include "tools/talvora-render/OfflineRenderer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace talvora;

namespace
{
namespace P = ParameterId;
// A fixture engine plays blocks under a realtime guard that counts allocations, and keeps the left
// channel so that peaks can be measured after any point. Helpers sum the ring bytes of every voice
// and find the store that a sounding key's voice reads from its current slot. The tests switch
// "Talv-Active", load saved states and sweep "Talv-Size" while notes play. They then check ring
// bytes, loop lengths and written extents, audible output and the allocation count. loopStore
// names the feedback store, which holds the loop.
constexpr int loopStore = DelayNetwork::feedbackStore;

/** An engine at 44.1 kHz with 16 voices, short delay lines ("Talv-Size" 10)
    and short renders, playing the cloud alone (dry/wet mix 100). */
struct CloudMemoryEngine
{
    CloudMemoryEngine()
    {
        // The engine is prepared first, and then the voice count and the cloud parameters are set
        // on it.
        engine.prepare (44100.0, 64);
        engine.getVoiceManager().setMaxVoices (16);
        engine.setNumVoices (16);
        engine.setValue (P::talvSize, 10.0f, 0);
        engine.setValue (P::talvRender, 100.0f, 0);
        engine.setValue (P::dryWetMix, 100.0f, 0);
    }

    VoiceManager& voices() { return engine.getVoiceManager(); }

    /** Bytes of every voice's delay rings, both cloud slots. */
    size_t voiceRingBytes()
    {
        size_t bytes = 0;
        // Every voice slot is visited, not only sounding ones, so a silent voice that still holds
        // rings is counted too.
        for (int v = 0; v < VoiceManager::maxVoiceSlots; ++v)
            if (auto* voice = voices().getVoice (v))
                for (int slot = 0; slot < 2; ++slot)
                    bytes += voice->getCloudSlot (slot).getNetwork().getMemoryBytes();
        return bytes;
    }

    /** The store of the slot the voice on key plays now (null when no voice plays it). */
    const BlockStore* playingStore (int key, int store)
    {
        for (int v = 0; v < VoiceManager::maxVoiceSlots; ++v)
        {
            auto* voice = voices().getVoice (v);
            // A voice that is not active is skipped even if it kept its key, and the first active
            // voice on the key is the one returned.
            if (voice != nullptr && voice->active.load() != 0 && voice->getKey() == key)
                return &voice->getCloudSlot (voice->currentSlot).getNetwork().getStore (store);
        }
        return nullptr;
    }

    /** Renders every key's cloud again and swaps the renders in. */
    void renderClouds()
    {
        engine.setValue (P::renderRequest, 1.0f, 0);
        juce::String error;
        ASSERT_TRUE (OfflineRenderer::waitForClouds (engine, error, 60000)) << error.toStdString();
        // The single block lets the audio thread swap the finished renders in before the caller
        // plays notes.
        play (1);
    }

    /** Renders blocks of 64 samples (the MIDI goes into the first) and keeps the output. */
    void play (int blocks, juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (2, 64);
        for (int b = 0; b < blocks; ++b)
        {
            // Each block starts from silence, so the output kept is only what this block produced.
            buffer.clear();
            {
                test::RealtimeGuard guard;
                engine.process (buffer, midi);
                // Allocations are summed over every block, so a test's final check on the count
                // covers all blocks it played.
                allocations += guard.getAllocations();
            }
            // After the first block the MIDI is cleared, so a note-on is sent once and not
            // repeated in every block.
            midi.clear();
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 64);
        }
    }

    void playNote (int key, int blocks)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
        play (blocks, midi);
    }

    /** Peak of the output since the given sample. */
    double peakSince (size_t from) const
    {
        // A start at or past the end gives 0.0 rather than reading past the kept samples.
        return from < left.size() ? test::peak (left.data() + from, (int) (left.size() - from)) : 0.0;
    }

    MEngine engine { nullptr };
    std::vector<float> left;
    int allocations = 0;
};
}

TEST (CloudMemory, VoiceRingsExistOnlyWhileTheCloudsAreOnAndLoopsOnlyWhileFrozen)
{
    CloudMemoryEngine c;
    EXPECT_EQ (c.voiceRingBytes(), 0u) << "clouds off: no voice holds a ring";
    EXPECT_EQ (c.engine.getPool().getStoreBytes(), 0u);

    c.engine.setValue (P::talvActive, 1.0f, 0);
    // Switching the clouds on gives the voices rings at once, before any render has finished.
    EXPECT_GT (c.voiceRingBytes(), 0u);
    c.renderClouds();
    for (int key : { 48, 60 })
        EXPECT_EQ (c.engine.getPool().getCloud (0, key)->getNetwork().getStore (loopStore).getMemoryBytes(), 0u)
            << "an unfrozen pool cloud holds no loop";

    const size_t start = c.left.size();
    c.playNote (60, 200);
    EXPECT_GT (c.peakSince (start), 1e-3) << "the note's cloud sounds";
    ASSERT_NE (c.playingStore (60, loopStore), nullptr);
    // Unfrozen, the voice holds a loop store, but nothing is written into it.
    EXPECT_EQ (c.playingStore (60, loopStore)->getWrittenExtent(), 0) << "nothing loops, nothing is written";

    c.engine.setValue (P::talvActive, 0.0f, 0);
    EXPECT_EQ (c.voiceRingBytes(), 0u) << "switching off frees every voice ring";
    EXPECT_EQ (c.engine.getPool().getStoreBytes(), 0u);
    EXPECT_EQ (c.voices().getNumSoundingVoices(), 0);

    const size_t classic = c.left.size();
    // With the mix at 0 the output is the classic path alone, so a peak here shows a note sounding
    // without any ring.
    c.engine.setValue (P::dryWetMix, 0.0f, 0);
    c.playNote (62, 20);
    EXPECT_GT (c.peakSince (classic), 1e-3) << "without rings a note plays its classic path";
    // Turning the clouds off and on must not allocate on the audio thread, and neither may the
    // notes.
    EXPECT_EQ (c.allocations, 0);
}

TEST (CloudMemory, AFrozenSoundLoadedWhileTheCloudsAreOnLoopsInTheVoice)
{
    juce::MemoryBlock frozen;
    {
        // The source engine is never prepared; it only serves to save a state with freeze on.
        MEngine source (nullptr);
        source.setValue (P::talvSize, 10.0f, 0);
        source.setValue (P::talvRender, 100.0f, 0);
        source.setValue (P::dryWetMix, 100.0f, 0);
        source.setValue (P::talvFreeze, 1.0f, 0);
        source.setValue (P::talvTime, 50.0f, 0);
        source.setValue (P::talvActive, 1.0f, 0);
        source.saveStateToMemory (frozen);
    }

    CloudMemoryEngine c;
    c.engine.setValue (P::talvActive, 1.0f, 0);
    c.renderClouds();
    // The frozen state arrives after a first render, so the second render is the one that builds
    // the pool's loops.
    c.engine.loadStateFromMemory (frozen.getData(), (int) frozen.getSize());
    c.renderClouds();

    const auto& poolLoop = c.engine.getPool().getCloud (0, 60)->getNetwork().getStore (loopStore);
    ASSERT_GT (poolLoop.getLength(), 0) << "a frozen pool cloud holds its loop";
    const size_t start = c.left.size();
    c.playNote (60, 200);
    const auto* voiceLoop = c.playingStore (60, loopStore);
    ASSERT_NE (voiceLoop, nullptr);
    EXPECT_EQ (voiceLoop->getLength(), poolLoop.getLength()) << "the voice took the loop over";
    EXPECT_GT (voiceLoop->getWrittenExtent(), 0);
    EXPECT_GT (c.peakSince (start), 1e-3) << "the frozen cloud sounds";

    // Unfrozen again: silent voices give back the pages their loops wrote.
    c.engine.setValue (P::talvFreeze, 0.0f, 0);
    // Voices are stopped and the clouds reset, so every slot should show no written loop pages
    // afterwards.
    c.engine.getVoiceManager().stopVoices (0);
    c.engine.resetTalvoras();
    for (int v = 0; v < VoiceManager::maxVoiceSlots; ++v)
        for (int slot = 0; slot < 2; ++slot)
            EXPECT_EQ (c.voices().getVoice (v)->getCloudSlot (slot).getNetwork().getStore (loopStore).getWrittenExtent(), 0);
    EXPECT_EQ (c.allocations, 0);
}

TEST (CloudMemory, StateLoadsSwitchingTheCloudsWhileNotesPlayLeaveNoVoiceOnAFreedRing)
{
    juce::MemoryBlock cloudsOn, cloudsOff;
    {
        CloudMemoryEngine source;
        // cloudsOff is saved before the switch and cloudsOn after it, so the two states differ
        // only in "Talv-Active".
        source.engine.saveStateToMemory (cloudsOff);
        source.engine.setValue (P::talvActive, 1.0f, 0);
        source.engine.saveStateToMemory (cloudsOn);
    }

    CloudMemoryEngine c;
    for (int key : { 48, 55, 60, 67 })
        c.playNote (key, 4);
    // Four keys with four blocks each leave four voices sounding when the clouds are switched on
    // underneath them.
    ASSERT_EQ (c.voices().getNumSoundingVoices(), 4);

    // On while classic notes sound, then off while cloud notes still copy their history.
    c.engine.loadStateFromMemory (cloudsOn.getData(), (int) cloudsOn.getSize());
    EXPECT_GT (c.voiceRingBytes(), 0u);
    c.renderClouds();
    const size_t start = c.left.size();
    for (int key : { 50, 57, 62, 69 })
        c.playNote (key, 8);
    ASSERT_EQ (c.voices().getNumSoundingVoices(), 4);
    EXPECT_GT (c.peakSince (start), 1e-3);

    c.engine.loadStateFromMemory (cloudsOff.getData(), (int) cloudsOff.getSize());
    // Switching off through a state load frees the rings even while cloud notes are still
    // sounding.
    EXPECT_EQ (c.voiceRingBytes(), 0u);
    for (int key : { 52, 64 })
        c.playNote (key, 8);

    c.engine.loadStateFromMemory (cloudsOn.getData(), (int) cloudsOn.getSize());
    c.play (50);
    // Output that stays finite after switching back on means no voice read a ring that had been
    // freed.
    EXPECT_TRUE (test::allFinite (c.left.data(), (int) c.left.size()));
    EXPECT_EQ (c.allocations, 0);
}

TEST (CloudMemory, ASizeSweepWhileNotesStartNeverRefusesACopyAndAllocatesNothingOnTheAudioThread)
{
    CloudMemoryEngine c;
    c.engine.setValue (P::talvActive, 1.0f, 0);
    c.renderClouds();

    int key = 40;
    for (float size : { 10.0f, 40.0f, 70.0f, 100.0f, 55.0f, 25.0f })
    {
        SCOPED_TRACE (size);
        c.engine.setValue (P::talvSize, size, 0);
        // Each size change requests a full render, so notes start while old and new clouds are
        // exchanged.
        c.engine.getPool().requestRenderAll();

        // Notes start while the clouds re-render and are swapped in.
        for (int round = 0; round < 8 || ! c.engine.getPool().isSettled(); ++round)
        {
            // Each size runs at least 8 rounds and continues until the pool settles, failing after
            // 20000 rounds.
            ASSERT_LT (round, 20000) << "the clouds did not finish rendering";
            // A note starts every fourth round among the first 64, so at most 16 notes start per
            // size and the other rounds just play a block.
            if (round % 4 == 0 && round < 64)
            {
                c.playNote (key, 1);
                // Each group store of the new voice must have a nonzero length, which shows its
                // copy of the cloud was made.
                for (int g = 0; g < DelayNetwork::numGroups; ++g)
                {
                    const auto* store = c.playingStore (key, g);
                    ASSERT_NE (store, nullptr) << "key " << key;
                    EXPECT_GT (store->getLength(), 0) << "key " << key << " group " << g << ": copy refused";
                }
                // The key climbs from 40 to 80 and then wraps, for example 80 becomes 40, so each
                // note starts on a key not just played.
                key = key >= 80 ? 40 : key + 1;
            }
            else
            {
                c.play (1);
            }
        }
    }
    // The rendering, swapping and resizing across all six sizes must not allocate during any audio
    // block.
    EXPECT_EQ (c.allocations, 0);
}
