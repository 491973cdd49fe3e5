#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <atomic>

namespace talvora
{
class MEngine;

/** Owns the voices, allocates notes to them, implements the sustain pedal and
    keeps the play-recency rank of every key.

    The voices themselves arrive with the synth voice; until then the manager
    keeps the note bookkeeping and the pedal, and plays nothing. */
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
    void renderVoices (float** channels, int numChannels, int numSamples) noexcept;

    // Message thread
    void setMaxVoices (int n);
    void stopVoices (int count) noexcept;
    int getNumSoundingVoices() const noexcept;
    int getNumAllocatedVoices() const noexcept { return allocatedVoices; }
    void setTalvoraActive (bool on);
    void setSampleRate (double rate);

    /** Play-recency rank per key (the render pool follows it). */
    std::array<std::atomic<int>, 128> recency;

    int polyphony = 0;
    int roundRobin = 0;

    const juce::MidiMessage& getLatestNoteOn() const noexcept { return latestNoteOn; }
    const juce::MidiMessage& getPreviousNoteOn() const noexcept { return previousNoteOn; }
    bool isNoteOffHeld (int channel, int key) const noexcept;

private:
    MEngine& engine;
    int allocatedVoices = 0;
    bool talvoraActive = false;
    bool sustain = false;
    juce::MidiMessage previousNoteOn, latestNoteOn;
    /** Note-offs held back while the pedal is down, per channel (0..15) and key. */
    std::array<std::array<bool, 128>, 16> heldNoteOffs {};
};
}
