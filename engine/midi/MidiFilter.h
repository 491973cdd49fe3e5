#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace talvora
{
/** What the MIDI filter acts on. The engine implements it; tests use a spy. */
class MidiFilterTarget
{
public:
    virtual ~MidiFilterTarget() = default;

    /** 0 = omni, 1..16 = only that channel. */
    virtual int getMidiChannelFilter() const noexcept = 0;
    virtual int getLowestKey() const noexcept = 0;
    virtual int getHighestKey() const noexcept = 0;
    virtual void setMidiActivity() noexcept = 0;

    virtual void startNote (const juce::MidiMessage& noteOn) noexcept = 0;
    virtual void releaseNote (const juce::MidiMessage& noteOff) noexcept = 0;
    virtual void holdNoteOff (const juce::MidiMessage& noteOff) noexcept = 0;
    virtual bool isSustainDown() const noexcept = 0;
    /** True while a voice holds key for a note-on that came on channel (1..16)
        and has not been released. */
    virtual bool isKeyHeldOnChannel (int key, int channel) const noexcept = 0;
    virtual void setSustain (bool down) noexcept = 0;
    virtual void setPitchWheel (int value) noexcept = 0;

    /** MIDI learn: the learned controller of a slot (-1 none, -2 learning). */
    virtual int getSlotController (int slot) const noexcept = 0;
    virtual void setSlotController (int slot, int controller) noexcept = 0;
    virtual void setSlotFromController (int slot, float normalised) noexcept = 0;
};

/** Decides what each incoming MIDI message does, in a fixed order: transport
    and sensing messages and "all notes off" are ignored, the channel filter
    applies (except to the note-off of a note still held on its channel, and
    to a pedal-up while the pedal is down), then notes within the key range, pitch wheel, and controllers
    (MIDI learn over the 128 slots, then the sustain pedal). */
void filterMidiMessage (const juce::MidiMessage& message, MidiFilterTarget& target) noexcept;
}
