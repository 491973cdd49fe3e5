// The hand-over of the sound settings between threads. Writers (the message
// thread, host threads, the audio thread through host automation and MIDI
// learn) change a draft one at a time behind a gate and publish it whole;
// readers copy what was published. A writer that finds the gate taken never
// waits on the audio thread's behalf: host values are left for the writer
// inside, which applies them in the order they came. The audio thread's work
// stays bounded whatever other threads post: it takes the gate once, applies
// at most a few values that wait at that moment and leaves the rest to the
// threads that post them or to the engine's timer.

#include "engine/MEngine.h"
#include "engine/clouds/MTalvoraPool.h"

#include <thread>

namespace talvora
{
namespace
{
/** Copies the audio thread tries before it keeps the copy it has for a block. */
constexpr int audioReadAttempts = 4;
/** The most waiting host values the audio thread applies at one write (its
    own among them when no more wait before it). */
constexpr std::uint32_t audioTakeLimit = 64;
/** How often a leaving writer takes the gate again for values posted meanwhile. */
constexpr int maxLeaveRounds = 4;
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
    const auto count = publishedSound.getPublishCount();
    if (count != audioSoundCount)
    {
        if (publishedSound.tryRead (audioSound, audioReadAttempts))
            audioSoundCount = count;
        else
            markParametersChanged();   // every voice takes the settings again once a copy succeeds
    }
    return audioSound;
}

void MEngine::publishDraft() noexcept
{
    publishedSound.publish (soundDraft);
    publishedRenderMs.store (soundDraft.sound.talvora.renderMs);
}

bool MEngine::takePendingWrites (WriteEffects& effects, std::uint32_t maxValues)
{
    bool changed = false;
    pendingHostValues.take (maxValues, [&] (int slot, float value)
    {
        changed = applyHostValue (slot, value, effects) || changed;
    });

    if (tempoChangePending.exchange (false) && soundDraft.sound.lfo[0].sync)
    {
        updateSyncedLfoRate (soundDraft.sound);
        effects.markChanged = true;
        changed = true;
    }
    return changed;
}

void MEngine::applyPendingWrites()
{
    // Posted before the gate is tried: should another writer be inside, it
    // sees the posted value when it leaves.
    if (! soundWriters.tryEnter())
        return;

    WriteEffects effects;
    if (takePendingWrites (effects, isAudioThread() ? audioTakeLimit : everyWaitingValue))
        publishDraft();
    leaveSoundWriters (effects);
    runEffects (effects);
}

void MEngine::leaveSoundWriters (WriteEffects& effects)
{
    // A value posted while this writer was inside, but after it took the
    // waiting ones, is seen here: whoever posts checks the gate after posting.
    // A writer goes round a few times at most, so none keeps doing the work
    // of threads that post flat out: they find the gate free and apply their
    // own, and what the last round leaves is the timer's. The audio thread
    // takes the gate once. (The effects of the values it did take only raise
    // flags that the render scheduler, the timer and the next block act on.)
    for (int round = 0;; ++round)
    {
        soundWriters.exit();
        if (isAudioThread() || round == maxLeaveRounds || ! (pendingHostValues.any() || tempoChangePending.load())
            || ! soundWriters.tryEnter())
            return;
        if (takePendingWrites (effects, everyWaitingValue))
            publishDraft();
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
        for (int i = 0; i < effects.continuousRenders; ++i)
            pool->requestRender (true);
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
