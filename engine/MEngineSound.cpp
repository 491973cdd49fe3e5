// The hand-over of the sound settings between threads. Writers (the message
// thread, host threads, the audio thread through host automation and MIDI
// learn) change a draft one at a time behind a gate and publish it whole;
// readers copy what was published. A writer that finds the gate taken never
// waits on the audio thread's behalf: host values are left for the writer
// inside, which applies them in the order they came, each slot's values in
// the order of their posts. The audio thread keeps its own values for the
// start of its next block, where it takes the gate once (ahead of writers
// that wait), applies them and at most a few values of other threads, and
// leaves the rest to the threads that post them or to the engine's timer.
// Should another writer hold the gate then, that writer (or the timer)
// applies the audio thread's values, and the audio thread lays them over its
// own copy of the sound until they are published: a value it writes before a
// block is in that block.

#include "engine/MEngine.h"
#include "engine/clouds/MTalvoraPool.h"
#include "engine/parameters/ParameterId.h"
#include "engine/parameters/UnitCurve.h"

#include <bitset>
#include <cstdint>
#include <thread>

namespace talvora
{
namespace
{
/** The position of the lowest set bit of a word that is not zero. */
int lowestSetBit (std::uint64_t bits) noexcept
{
    // The lowest bit alone, times a de Bruijn sequence, puts a different
    // pattern in the top six bits for each position.
    static constexpr std::uint8_t positions[64] = {
        0, 1, 48, 2, 57, 49, 28, 3, 61, 58, 50, 42, 38, 29, 17, 4, 62, 55, 59, 36, 53, 51, 43, 22, 45, 39, 33, 30, 24, 18, 12, 5,
        63, 47, 56, 27, 60, 41, 37, 16, 54, 35, 52, 21, 44, 32, 23, 11, 46, 26, 40, 15, 34, 20, 31, 10, 25, 14, 19, 9, 13, 8, 7, 6
    };
    return positions[((bits & (~bits + 1)) * 0x03f79d71b4cb0a89ull) >> 58];
}

/** Calls visit (index) for the set bits only, lowest first. */
template <size_t numBits, typename Visit>
void forEachSetBit (const std::bitset<numBits>& set, Visit&& visit)
{
    static const std::bitset<numBits> lowWord (~0ull);
    for (size_t word = 0; word * 64 < numBits; ++word)
    {
        for (auto bits = (std::uint64_t) ((set >> (64 * word)) & lowWord).to_ullong(); bits != 0; bits &= bits - 1)
            visit ((int) (64 * word) + lowestSetBit (bits));
    }
}

/** Copies the audio thread tries before it keeps the copy it has for a block. */
constexpr int audioReadAttempts = 4;
/** The most waiting values of other threads the audio thread applies at the
    start of a block (besides its own). */
constexpr std::uint32_t audioTakeLimit = 64;
/** How often a leaving writer takes the gate again for values posted meanwhile. */
constexpr int maxLeaveRounds = 1;
}

bool MEngine::isAudioThread() const noexcept
{
    return std::this_thread::get_id() == audioThread.load (std::memory_order_relaxed);
}

void MEngine::noteAudioThread() noexcept
{
    audioThread.store (std::this_thread::get_id(), std::memory_order_relaxed);
}

const SoundSnapshot& MEngine::getAudioSound() noexcept
{
    // Read before the copy: the copy holds the audio thread's values
    // published up to here.
    const auto published = audioValues.getPublished();
    const auto count = publishedSound.getPublishCount();
    if (count != audioSoundCount)
    {
        if (publishedSound.tryRead (audioSound, audioReadAttempts))
        {
            audioSoundCount = count;
            audioValuesInCopy = published;
        }
        else
        {
            markParametersChanged();   // every voice takes the settings again once a copy succeeds
        }
    }

    // The audio thread's values not yet published go over the copy.
    const auto end = audioValues.getEnd();
    if (end - audioValuesInCopy > AudioThreadValues::capacity)
        audioValuesInCopy = end - AudioThreadValues::capacity;
    for (; audioValuesInCopy != end; ++audioValuesInCopy)
    {
        const auto& entry = audioValues.at (audioValuesInCopy);
        const auto& s = slots[(size_t) entry.slot];
        WriteEffects ignored;   // the writer that applies the value to the draft runs them
        writeSound (audioSound, s.parameterId, (float) denormaliseValue (s.minimum, s.maximum, s.curve, entry.value),
                    getHostSubIndex (audioSound.sound, s.parameterId), true, ignored);
        audioValuesLaidOver = true;
    }
    return audioSound;
}

void MEngine::publishDraft() noexcept
{
    publishedSound.publish (soundDraft);
    soundCount.fetch_add (1);
    publishedRenderMs.store (soundDraft.sound.talvora.renderMs);
    audioValues.markPublished();
    pendingHostValues.markPublished();
    updatePublishedHostValues();
}

void MEngine::updatePublishedHostValues() noexcept
{
    // Only the stale slots are read again, and only those whose engine value
    // moved are normalised again. Slots read from outside the sound may move
    // without a write of the draft.
    const auto stale = staleHostSlots | slotsOutsideTheSound;
    staleHostSlots.reset();
    const auto& sound = soundDraft.sound;
    // Only the set bits are visited: a single write marks one slot or a few.
    forEachSetBit (stale, [this, &sound] (int slot)
    {
        const auto& s = slots[(size_t) slot];
        const float value = readValue (sound, s.parameterId, getHostSubIndex (sound, s.parameterId));
        if (value == publishedEngineValues[(size_t) slot])
            return;
        publishedEngineValues[(size_t) slot] = value;
        publishedHostValues[(size_t) slot].store ((float) normaliseValue (s.minimum, s.maximum, s.curve, value),
                                                  std::memory_order_relaxed);
    });
}

void MEngine::finishTaking (bool changed) noexcept
{
    if (changed)
    {
        publishDraft();
        return;
    }
    // They changed nothing the copies do not hold.
    audioValues.markPublished();
    pendingHostValues.markPublished();
}

bool MEngine::takePendingWrites (WriteEffects& effects, std::uint32_t maxValues)
{
    bool changed = false;
    // The audio thread's values first: there are few of them, and it lays
    // them over its copy until they are published.
    audioValues.take ([&] (const AudioThreadValues::Entry& entry)
    {
        if (pendingHostValues.markApplied (entry.slot, entry.stamp))
            changed = applyHostValue (entry.slot, entry.value, effects) || changed;
    });
    // Editor writes taken here are applied on whichever thread holds the
    // gate: their effects that need the message thread are left to it.
    pendingHostValues.take (maxValues, [&] (int slot, float value)
    {
        changed = applyHostValue (slot, value, effects) || changed;
    }, [&] (const PendingHostValues::Edit& write)
    {
        changed = applyEditorValue (write, true, effects) || changed;
    });

    if (tempoChangePending.load() && tempoChangePending.exchange (false) && soundDraft.sound.lfo[0].sync)
    {
        updateSyncedLfoRate (soundDraft.sound);
        markStale (ParameterId::lfoRate);
        effects.markChanged = true;
        changed = true;
    }
    return changed;
}

void MEngine::takeEarlierWrites (WriteEffects& effects, std::vector<std::pair<int, float>>* hostValuesAfter)
{
    // A poster between claiming its cell and filling it holds back what
    // queued behind it; it is never long.
    const auto editsEnd = pendingHostValues.getEditsEnd();
    for (;;)
    {
        if (hostValuesAfter == nullptr)
            takePendingWrites (effects, everyWaitingValue);
        else if (pendingHostValues.editsWaitBefore (editsEnd))
            pendingHostValues.take (everyWaitingValue, [hostValuesAfter] (int slot, float value)
            {
                hostValuesAfter->emplace_back (slot, value);
            }, [&] (const PendingHostValues::Edit& write)
            {
                applyEditorValue (write, true, effects);
            });
        if (! pendingHostValues.editsWaitBefore (editsEnd))
            return;
        std::this_thread::yield();
    }
}

void MEngine::settleEditorWrites()
{
    // A host that saves on its audio thread gets what is published: that
    // thread never waits for the gate.
    if (pendingHostValues.editsWait() && ! isAudioThread())
        editDraft ([] (SoundSnapshot&, WriteEffects&) {}, WaitingValues::before, EditedSlots::marked);
}

void MEngine::applyPendingWrites()
{
    // Posted before the gate is tried: should another writer be inside, it
    // sees the posted value when it leaves. The audio thread's stay is short
    // and bounded, so it does not defer to a writer waiting for the gate.
    // An offline render waits for the gate and takes every waiting value, so
    // each value and its effects land in the same block on every render.
    const bool audio = isAudioThread();
    const bool offline = audio && renderingOffline.load();
    if (offline)
        soundWriters.enter();
    else if (! (audio ? soundWriters.tryEnterAhead() : soundWriters.tryEnter()))
        return;

    WriteEffects effects;
    finishTaking (takePendingWrites (effects, audio && ! offline ? audioTakeLimit : everyWaitingValue));
    leaveSoundWriters (effects);
    runEffects (effects);
}

void MEngine::applyAudioThreadValues()
{
    if (audioValues.any() || pendingHostValues.any() || tempoChangePending.load())
        applyPendingWrites();
}

void MEngine::leaveSoundWriters (WriteEffects& effects)
{
    // A value posted while this writer was inside, but after it took the
    // waiting ones, is seen here: whoever posts checks the gate after posting.
    // A writer goes round once at most, so none keeps doing the work of
    // threads that post flat out (an editor write would wait for it): they
    // find the gate free and apply their own, and what the round leaves is
    // the timer's. The audio thread takes the gate once. (The effects of the
    // values it did take only raise flags that the render scheduler, the
    // timer and the next block act on.)
    for (int round = 0;; ++round)
    {
        soundWriters.exit();
        if (isAudioThread() || round == maxLeaveRounds
            || ! (pendingHostValues.any() || audioValues.any() || tempoChangePending.load())
            || ! soundWriters.tryEnter())
            return;
        finishTaking (takePendingWrites (effects, everyWaitingValue));
    }
}

void MEngine::runEffects (const WriteEffects& effects)
{
    if (effects.talvoraActive >= 0)
        setTalvoraActive (effects.talvoraActive != 0);
    if (effects.numVoices != WriteEffects::noVoiceCount)
        setNumVoices (effects.numVoices);

    if (effects.talvoraReset)
        requestTalvoraReset (false);
    if (effects.deferredTalvoraReset)
        requestTalvoraReset (true);
    if (effects.renderAll && pool != nullptr)
        pool->requestRenderAll();

    if (effects.continuousRenders > 0)
    {
        pool->requestRender (true, effects.continuousRenders);
        stampRenderChange();
    }

    if (effects.changeMessage)
        requestChangeMessage (false);
    if (effects.deferredChangeMessage)
        requestChangeMessage (true);
    if (effects.markChanged)
        markParametersChanged();
}

void MEngine::countEnvelopeChange (SoundSnapshot& draft, int record) noexcept
{
    // The sounding voices see the count move in the same copy as the records.
    draft.envelopeRecord = record == 1 ? 1 : 0;
    ++draft.envelopeChanges;
    effectCounts.envelopeUpdates.fetch_add (1);
}
}
