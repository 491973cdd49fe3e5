/*
 * Assigns note-ons to voices, releases them on note-offs, holds note-offs back while the sustain
 * pedal is down, and mixes the voices into the output block. noteOn records the previous and
 * latest note-on, then allocate walks the voice slots round-robin in up to four passes of falling
 * preference. A started note stamps its key's recency with the engine's rendered block count.
 * renderVoices works in two phases so that all the voice filters run in one batch. setMaxVoices
 * rebuilds the voices with the engine busy.
 */
#include "engine/voices/VoiceManager.h"
#include "engine/GlobalSettings.h"
#include "engine/MEngine.h"
#include "engine/dsp/VectorOps.h"

#include <cstring>

namespace talvora
{
namespace
{
juce::MidiMessage emptySysEx()
{
    // A zero-length SysEx is not a note-on, so the first noteOn stores its own message as
    // previousNoteOn.
    static const juce::uint8 noData[1] = { 0 };
    return juce::MidiMessage::createSysExMessage (noData, 0);
}
}

VoiceManager::VoiceManager (MEngine& e)
    : engine (e), previousNoteOn (emptySysEx()), latestNoteOn (emptySysEx())
{
    // Before any note has played, each key's recency is its own number, so the ranks start
    // distinct: key 60 holds 60.
    for (int k = 0; k < 128; ++k)
        recency[(size_t) k].store (k);
    talvoraActive = engine.talvoraActive.load();
}

VoiceManager::~VoiceManager() = default;

SynthVoice* VoiceManager::getVoice (int slot) const noexcept
{
    return slot >= 0 && slot < maxVoiceSlots ? voices[(size_t) slot].get() : nullptr;
}

//==============================================================================
void VoiceManager::noteOn (const juce::MidiMessage& m) noexcept
{
    // previousNoteOn takes the last note-on only once a real note-on has been stored; on the first
    // call both fields become m.
    if (previousNoteOn.isNoteOn())
        previousNoteOn = latestNoteOn;
    else
        previousNoteOn = m;
    latestNoteOn = m;

    allocate (m);
}

SynthVoice* VoiceManager::allocate (const juce::MidiMessage& m) noexcept
{
    const int key = m.getNoteNumber();
    // The search covers only slots that are both allowed by polyphony and actually created; with
    // polyphony 0, no voice is tried.
    const int steps = juce::jmin (polyphony, allocatedVoices);
    SynthVoice* lastTried = nullptr;

    // Pass 0 takes only inactive voices, pass 1 a releasing voice on the same key, pass 2 any
    // releasing voice, and pass 3 any voice. Passes after 0 tell startNote it is taking a voice
    // over, and a crossfading voice is skipped in every pass.
    for (int pass = 0; pass < 4; ++pass)
    {
        for (int step = 0; step < steps; ++step)
        {
            // roundRobin advances before each try, so the search starts one past the slot last
            // tried: with steps 4 and roundRobin 3, slot 0 is tried first.
            if (++roundRobin >= steps)
                roundRobin = 0;

            auto* voice = voices[(size_t) roundRobin].get();
            if (voice == nullptr || voice->crossfadeBlocks.load() >= 1)
                continue;

            const bool active = voice->active.load() != 0;
            if (pass == 0 && active)
                continue;
            if (pass == 1 && (! voice->releasing || voice->getKey() != key))
                continue;
            if (pass == 2 && ! voice->releasing)
                continue;

            // If every startNote refuses, the last voice tried is still returned. It stays null
            // only when no slot passed the filters, and that counts as a dropped note.
            lastTried = voice;
            if (voice->startNote (m, pass != 0))
            {
                // Recency holds the block count at which the key last started, so a larger value
                // means a more recent note.
                recency[(size_t) key].store (engine.renderedBlockCount.load());
                return voice;
            }
        }
    }

    // The audio thread must not print; the count is the "too many notes" warning.
    if (lastTried == nullptr)
        droppedNotes.fetch_add (1);
    return lastTried;
}

void VoiceManager::noteOff (const juce::MidiMessage& m) noexcept
{
    const int key = m.getNoteNumber();
    // Every unreleased voice on the key is released, whatever its channel.
    for (auto& voice : voices)
        if (voice != nullptr && voice->active.load() != 0 && ! voice->releasing && voice->getKey() == key)
            voice->release();
}

bool VoiceManager::isKeyHeldOnChannel (int key, int channel) const noexcept
{
    for (const auto& voice : voices)
        if (voice != nullptr && voice->active.load() != 0 && ! voice->releasing && voice->getKey() == key
            && voice->getChannel() == channel)
            return true;
    return false;
}

void VoiceManager::holdNoteOff (const juce::MidiMessage& m) noexcept
{
    // The channel is clamped to 1..16 and the key masked to 0..127, which keeps both indexes
    // inside heldNoteOffs.
    const int channel = juce::jlimit (1, 16, m.getChannel());
    heldNoteOffs[(size_t) (channel - 1)][(size_t) (m.getNoteNumber() & 0x7f)] = true;
}

void VoiceManager::setSustain (bool down) noexcept
{
    // A repeated pedal state does nothing, so a second pedal-down does not queue held note-offs
    // again.
    if (down == sustain)
        return;
    sustain = down;

    if (down)
    {
        // Every held voice gets a note-off on its own channel, applied at pedal-up.
        const int steps = juce::jmin (polyphony, allocatedVoices);
        for (int i = 0; i < steps; ++i)
        {
            auto* voice = voices[(size_t) i].get();
            if (voice != nullptr && voice->active.load() != 0 && ! voice->releasing)
                holdNoteOff (juce::MidiMessage::noteOff (juce::jlimit (1, 16, voice->getChannel()),
                                                         voice->getKey(), (juce::uint8) 0));
        }
        return;
    }

    for (int ch = 0; ch < 16; ++ch)
        for (int key = 0; key < 128; ++key)
            if (heldNoteOffs[(size_t) ch][(size_t) key])
            {
                heldNoteOffs[(size_t) ch][(size_t) key] = false;
                // A key still down on that channel sounds on until its own note-off.
                if (! engine.keyboardState.isNoteOn (ch + 1, key))
                    noteOff (juce::MidiMessage::noteOff (ch + 1, key, (juce::uint8) 0));
            }
}

void VoiceManager::renderVoices (float** channels, int numChannels, int numSamples) noexcept
{
    // Only a block of exactly SynthVoice::blockSize samples with at least one output channel is
    // rendered; anything else leaves the output as it is.
    if (numSamples != SynthVoice::blockSize || numChannels < 1)
        return;

    // Every voice renders up to its filter into its own block, the filters
    // run together (their serial chains overlap), then each voice finishes
    // and is added in voice order, as if each had rendered alone.
    SynthVoice* started[maxVoiceSlots];
    VoiceFilter* filters[maxVoiceSlots];
    float** filterChannels[maxVoiceSlots];
    int numStarted = 0, numFilters = 0;
    for (auto& voice : voices)
    {
        if (voice == nullptr || voice->isIdle())
            continue;

        auto& block = voiceBlocks[(size_t) numStarted];
        // Each slot is cleared before reuse, so no voice's output carries samples from an earlier
        // block.
        std::memset (block.samples, 0, sizeof (block.samples));
        block.channels[0] = block.samples[0];
        block.channels[1] = block.samples[1];
        // A voice that declines the block takes no slot: numStarted does not advance, so the next
        // voice reuses and re-clears this block.
        if (! voice->beginRender (block.channels, 2))
            continue;
        started[numStarted++] = voice.get();
        // A started voice without a pending filter still finishes below; a filterChannels entry is
        // kept only when a filter comes back.
        if (auto* filter = voice->getPendingFilter (filterChannels[numFilters]))
            filters[numFilters++] = filter;
    }

    // Every filter runs here, after all voices have begun and before any voice finishes.
    VoiceFilter::processTogether (filters, filterChannels, numFilters);

    for (int i = 0; i < numStarted; ++i)
    {
        started[i]->finishRender();
        // Only the first two output channels get voice audio; a mono output receives the left
        // block alone.
        for (int ch = 0; ch < juce::jmin (numChannels, 2); ++ch)
            VectorOps::add (channels[ch], voiceBlocks[(size_t) i].samples[ch]);
    }
}

void VoiceManager::markParametersChanged() noexcept
{
    for (auto& voice : voices)
        if (voice != nullptr)
            voice->parametersChanged.store (1);
}

bool VoiceManager::isKeyCopyingCloud (int key) const noexcept
{
    for (auto& voice : voices)
        if (voice != nullptr && voice->getKey() == key && voice->isCopyingCloud())
            return true;
    return false;
}

bool VoiceManager::isKeyReadingCloud (int key) const noexcept
{
    for (auto& voice : voices)
        if (voice != nullptr && voice->getKey() == key && voice->isCopyingCloud() && ! voice->isAwaitingCloud())
            return true;
    return false;
}

//==============================================================================
void VoiceManager::setMaxVoices (int n)
{
    // n is clamped to 1..16, and an unchanged count leaves the running voices untouched.
    n = juce::jlimit (1, maxVoiceSlots, n);
    if (n == allocatedVoices)
        return;

    // engine.busy is held by scopedBusy for the whole rebuild.
    ScopedBusy scopedBusy (engine.busy);

    GlobalSettings::maxVoices.store (n);
    // Sounding voices are stopped before they are destroyed. roundRobin restarts at 0 because the
    // old slot indexes may exceed the new count.
    stopVoices (0);
    for (auto& voice : voices)
        voice.reset();
    roundRobin = 0;

    const double rate = engine.sampleRate.load();
    for (int i = 0; i < n; ++i)
    {
        // New voices get the current sample rate at once, because setSampleRate reaches only
        // voices that already exist.
        voices[(size_t) i] = std::make_unique<SynthVoice> (engine, i);
        voices[(size_t) i]->setSampleRate (rate);
    }
    allocatedVoices = n;
    // Allocation never looks past the allocated voices.
    polyphony = juce::jmin (polyphony, allocatedVoices);
}

void VoiceManager::stopVoices (int count) noexcept
{
    int stopped = 0;
    for (auto& voice : voices)
    {
        // A count of 0 or less stops every sounding voice; otherwise at most count voices stop,
        // lowest slots first.
        if (count >= 1 && stopped >= count)
            break;
        if (voice != nullptr && voice->isSounding())
        {
            voice->stopNow();
            ++stopped;
        }
    }
}

int VoiceManager::getNumSoundingVoices() const noexcept
{
    int count = 0;
    for (auto& voice : voices)
        if (voice != nullptr && voice->isSounding())
            ++count;
    return count;
}

void VoiceManager::setTalvoraActive (bool on)
{
    if (on == talvoraActive)
        return;
    talvoraActive = on;
    // All voices are stopped before their cloud stores change.
    stopVoices (0);
    updateCloudStores();
}

void VoiceManager::updateCloudStores()
{
    // freeze is read once and passed to every voice along with the active state.
    const bool frozen = engine.getSound().talvora.freeze;
    for (auto& voice : voices)
        if (voice != nullptr)
            voice->setTalvoraActive (talvoraActive, frozen);
}

void VoiceManager::setSampleRate (double rate)
{
    for (auto& voice : voices)
        if (voice != nullptr)
            voice->setSampleRate (rate);
}
}
