#pragma once

#include "engine/voices/SynthVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <atomic>
#include <memory>

namespace talvora
{
class MEngine;

/** Owns up to 16 voices, decides which voice plays a new note, releases
    notes, implements the sustain pedal, keeps the play-recency rank of every
    key and mixes the voices into the engine's 64-sample block. */
class VoiceManager
{
public:
    static constexpr int maxVoiceSlots = 16;

    explicit VoiceManager (MEngine& engine);
    ~VoiceManager();

    // Audio thread
    void noteOn (const juce::MidiMessage& message) noexcept;
    void noteOff (const juce::MidiMessage& message) noexcept;
    void holdNoteOff (const juce::MidiMessage& message) noexcept;
    void setSustain (bool down) noexcept;
    bool isSustainDown() const noexcept { return sustain; }
    /** True while a voice plays key for a note-on on channel, not yet released. */
    bool isKeyHeldOnChannel (int key, int channel) const noexcept;
    void renderVoices (float** channels, int numChannels, int numSamples) noexcept;
    /** Every voice refreshes its settings at its next block. */
    void markParametersChanged() noexcept;

    // Message thread
    void setMaxVoices (int n);
    void stopVoices (int count) noexcept;
    int getNumSoundingVoices() const noexcept;
    int getNumAllocatedVoices() const noexcept { return allocatedVoices; }
    /** Stops every voice, then the voices play (or not) the delay clouds. */
    void setTalvoraActive (bool on);
    /** After a cloud reset (audio held busy): each voice holds the delay rings
        the clouds need now; while "Talv-Freeze" is off silent voices give back
        their loop rings' pages. */
    void updateCloudStores();
    void setSampleRate (double rate);

    /** Play-recency rank per key (the render pool follows it). */
    std::array<std::atomic<int>, 128> recency;

    int polyphony = 0;
    int roundRobin = 0;

    const juce::MidiMessage& getLatestNoteOn() const noexcept { return latestNoteOn; }
    const juce::MidiMessage& getPreviousNoteOn() const noexcept { return previousNoteOn; }
    SynthVoice* getVoice (int slot) const noexcept;
    /** Notes dropped because no voice could even be tried ("too many notes"). */
    int getDroppedNoteCount() const noexcept { return droppedNotes.load(); }
    /** True while some voice on the key still copies delay blocks from a pool cloud. */
    bool isKeyCopyingCloud (int key) const noexcept;
    /** The same, leaving out voices that wait for the key's render: those
        read nothing more from the playable cloud once a render is swapped in. */
    bool isKeyReadingCloud (int key) const noexcept;

private:
    SynthVoice* allocate (const juce::MidiMessage& message) noexcept;

    MEngine& engine;
    int allocatedVoices = 0;
    bool talvoraActive = false;
    bool sustain = false;
    juce::MidiMessage previousNoteOn, latestNoteOn;
    std::array<std::unique_ptr<SynthVoice>, maxVoiceSlots> voices;
    /** Note-offs held back while the pedal is down, per channel (0..15) and key. */
    std::array<std::array<bool, 128>, 16> heldNoteOffs {};
    /** One block per voice rendering this engine block. */
    struct VoiceBlock
    {
        float samples[2][SynthVoice::blockSize] = {};
        float* channels[2] = {};
    };
    std::array<VoiceBlock, maxVoiceSlots> voiceBlocks;
    std::atomic<int> droppedNotes { 0 };
};
}
