#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace talvora
{
/** Notes the editor plays (the on-screen keyboard), on their way from the
    message thread to the audio thread without a lock or an allocation.

    One writer (the message thread) and one reader (the audio thread): a ring
    of short messages with atomic read and write counts. When the ring is full
    (nothing has drained it for a long time) a note-on is lost, but a note-off
    is kept as a flag of its channel and key and delivered after the ring, so
    no note the editor started can stick. */
class EditorMidiQueue
{
public:
    static constexpr int capacity = 256;

    /** Message thread. Keeps a channel message of up to three bytes; false
        when it was lost. */
    bool push (const juce::MidiMessage& message) noexcept;

    /** Audio thread. Hands every waiting message, in order, to
        handler (const MidiMessage&), then the note-offs kept as flags. */
    template <typename Handler>
    void drain (Handler&& handler) noexcept
    {
        const auto end = written.load (std::memory_order_acquire);
        auto position = read.load (std::memory_order_relaxed);
        for (; position != end; ++position)
        {
            const auto& e = events[position % capacity];
            handler (juce::MidiMessage (e.bytes, e.size, 0.0));
        }
        read.store (position, std::memory_order_release);

        if (! overflowNoteOffs.exchange (false, std::memory_order_acq_rel))
            return;
        for (int key = 0; key < 128; ++key)
        {
            const auto channels = pendingNoteOffs[(size_t) key].exchange (0, std::memory_order_acq_rel);
            for (int ch = 0; ch < 16; ++ch)
                if ((channels >> ch) & 1u)
                    handler (juce::MidiMessage::noteOff (ch + 1, key, (juce::uint8) 0));
        }
    }

private:
    struct Event
    {
        uint8_t bytes[3] {};
        int size = 0;
    };

    std::array<Event, capacity> events {};
    /** Counts of messages written and read; their difference is the fill. */
    std::atomic<uint32_t> written { 0 }, read { 0 };
    /** Per key, the channels (bit 0 = channel 1) of note-offs the full ring could not take. */
    std::array<std::atomic<uint16_t>, 128> pendingNoteOffs {};
    std::atomic<bool> overflowNoteOffs { false };
};
}
