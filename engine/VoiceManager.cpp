/*
 * Keeps the note bookkeeping for the voices. It remembers the last two note-ons, stores the
 * note-offs that arrive while the sustain pedal is down for each channel and key, and holds a
 * recency rank for every key. Releasing the pedal sends a note-off for each stored key that is no
 * longer pressed on engine.keyboardState.
 */
#include "engine/VoiceManager.h"
#include "engine/MEngine.h"

namespace talvora
{
namespace
{
juce::MidiMessage emptySysEx()
{
    return juce::MidiMessage::createSysExMessage (nullptr, 0);
}
}

VoiceManager::VoiceManager (MEngine& e)
    : engine (e), previousNoteOn (emptySysEx()), latestNoteOn (emptySysEx())
{
    // Key k starts with rank k.
    for (int k = 0; k < 128; ++k)
        recency[(size_t) k].store (k);
}

VoiceManager::~VoiceManager() = default;

void VoiceManager::noteOn (const juce::MidiMessage& m) noexcept
{
    // emptySysEx is never a note-on, so the first note-on fills both slots with m. After that,
    // previous takes the former latest.
    if (previousNoteOn.isNoteOn())
        previousNoteOn = latestNoteOn;
    else
        previousNoteOn = m;
    latestNoteOn = m;
}

void VoiceManager::noteOff (const juce::MidiMessage&) noexcept {}

void VoiceManager::holdNoteOff (const juce::MidiMessage& m) noexcept
{
    // Channels outside 1..16 are clamped into range, and the key is masked to 0..127.
    const int channel = juce::jlimit (1, 16, m.getChannel());
    heldNoteOffs[(size_t) (channel - 1)][(size_t) (m.getNoteNumber() & 0x7f)] = true;
}

bool VoiceManager::isNoteOffHeld (int channel, int key) const noexcept
{
    if (channel < 1 || channel > 16 || key < 0 || key > 127)
        return false;
    return heldNoteOffs[(size_t) (channel - 1)][(size_t) key];
}

void VoiceManager::setSustain (bool down) noexcept
{
    // Repeating the same pedal state does nothing, so a second release finds nothing to scan.
    if (down == sustain)
        return;
    sustain = down;

    if (! down)
    {
        for (int ch = 0; ch < 16; ++ch)
            for (int key = 0; key < 128; ++key)
                if (heldNoteOffs[(size_t) ch][(size_t) key])
                {
                    heldNoteOffs[(size_t) ch][(size_t) key] = false;
                    // Keys that are still held down go on sounding, so only keys already let go
                    // get their note-off.
                    if (! engine.keyboardState.isNoteOn (ch + 1, key))
                        noteOff (juce::MidiMessage::noteOff (ch + 1, key, (juce::uint8) 0));
                }
    }
}

void VoiceManager::renderVoices (float**, int, int) noexcept {}

void VoiceManager::setMaxVoices (int n)
{
    allocatedVoices = juce::jlimit (1, maxVoiceSlots, n);
    // Polyphony never exceeds the slots allocated. For example, n = 40 allocates 16 slots and
    // lowers a polyphony of 20 to 16.
    polyphony = juce::jmin (polyphony, allocatedVoices);
}

void VoiceManager::stopVoices (int) noexcept {}

int VoiceManager::getNumSoundingVoices() const noexcept { return 0; }

void VoiceManager::setTalvoraActive (bool on) { talvoraActive = on; }

void VoiceManager::setSampleRate (double) {}
}
