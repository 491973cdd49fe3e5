#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <cstdint>

namespace talvora
{
/** MIDI that arrived while the engine was busy, kept in arrival order until
    the next block that runs. Owned by the audio thread; never allocates.

    Note-offs, sustain, controllers and pitch wheel are delivered, so no note
    sticks. A note-on that waited longer than maxNoteOnDelayMs is dropped, and
    so is the matching note-off, so nothing sounds late; that mark ends with
    the key's next note-on or note-off wherever it is handled. */
class PendingMidiQueue
{
public:
    static constexpr int capacity = 1024;
    static constexpr uint32_t maxNoteOnDelayMs = 100;

    /** Keeps a channel or system message of up to three bytes; longer messages
        (system exclusive) are not kept. When full, the oldest waiting note-on
        makes room; when none is waiting, only the newest value of each
        controller, channel pressure and pitch wheel is kept. Should that free
        nothing, a note-off takes the place of the oldest other event; any
        other new message is lost. A note-off is never given up. */
    void push (const juce::MidiMessage& message, uint32_t nowMs) noexcept;

    /** For a note-on or note-off handled without the queue: a note-on the
        queue dropped on that key no longer takes the key's next note-off. */
    void forgetDroppedNote (const juce::MidiMessage& message) noexcept;

    /** Hands every kept message, in order, to handler (const MidiMessage&),
        applying the late-note-on rule, and empties the queue. */
    template <typename Handler>
    void drain (uint32_t nowMs, Handler&& handler) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const auto& e = events[(size_t) ((head + i) % capacity)];
            if (e.size == 0)
                continue;
            if (! admit (e, nowMs))
                continue;
            handler (juce::MidiMessage (e.bytes, e.size, 0.0));
        }
        head = 0;
        count = 0;
    }

    int size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }

private:
    struct Event
    {
        uint8_t bytes[3] {};
        int size = 0;
        uint32_t time = 0;
    };

    static bool isNoteOn (const Event& e) noexcept { return (e.bytes[0] & 0xf0) == 0x90 && e.size >= 3 && e.bytes[2] > 0; }
    static bool isNoteOff (const Event& e) noexcept
    {
        return e.size >= 3 && ((e.bytes[0] & 0xf0) == 0x80 || ((e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] == 0));
    }

    /** Applies the late-note-on rule and keeps the dropped-note marks. */
    bool admit (const Event& e, uint32_t nowMs) noexcept;
    void makeRoomFor (const Event& incoming) noexcept;
    bool dropOldestNoteOn() noexcept;
    bool dropSupersededValues (const Event& incoming) noexcept;
    void removeHoles() noexcept;

    /** Controllers 0..127, channel pressure, pitch wheel. */
    static constexpr int valueSlotsPerChannel = 130;
    /** Which value an event sets (channel and kind), or -1 for other events. */
    static int valueSlot (const Event& e) noexcept;

    std::array<Event, capacity> events {};
    int head = 0;
    int count = 0;
    /** A note-on was dropped on this channel and key: its note-off goes too. */
    std::array<std::array<bool, 128>, 16> dropped {};
};
}
