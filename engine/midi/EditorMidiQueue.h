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
    is kept for its channel and key and delivered once everything written
    before it has been, so no note the editor started can stick. */
class EditorMidiQueue
{
public:
    static constexpr int capacity = 256;

    /** Message thread. Keeps a channel message of up to three bytes; false
        when it was lost. */
    bool push (const juce::MidiMessage& message) noexcept;

    /** Audio thread. Hands every waiting message, in order, to
        handler (const MidiMessage&), then the kept note-offs whose messages
        written before them have all been handed over (a kept note-off never
        overtakes its own note-on, which may still wait in the ring). */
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
        bool anyLeft = false;
        for (int key = 0; key < 128; ++key)
        {
            for (int ch = 0; ch < 16; ++ch)
            {
                auto& slot = keptNoteOffs[(size_t) (key * 16 + ch)];
                auto kept = slot.load (std::memory_order_acquire);
                if (kept == 0)
                    continue;
                // Kept when the writer had written (uint32) kept messages: those go first.
                if ((int32_t) (end - (uint32_t) kept) < 0 || ! slot.compare_exchange_strong (kept, 0, std::memory_order_acq_rel))
                {
                    anyLeft = true;
                    continue;
                }
                handler (juce::MidiMessage::noteOff (ch + 1, key, (juce::uint8) 0));
            }
        }
        if (anyLeft)
            overflowNoteOffs.store (true, std::memory_order_release);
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
    /** Per key and channel (key * 16 + channel - 1), a note-off the full ring
        could not take: zero for none, else a set top bit over the count of
        messages written when it was kept. */
    std::array<std::atomic<uint64_t>, 128 * 16> keptNoteOffs {};
    std::atomic<bool> overflowNoteOffs { false };
};
}
