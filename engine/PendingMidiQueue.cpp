/*
 * Holds short MIDI messages with the time they arrived, in a fixed ring of `capacity` slots that
 * starts at `head` and holds `count` events. When the ring is full, push makes room by dropping
 * the oldest note-on, and it records that note's channel and key in `dropped`. admit then uses
 * those marks: it refuses the note-off that matches a dropped note-on, and it refuses note-ons
 * that waited longer than maxNoteOnDelayMs.
 */
#include "engine/PendingMidiQueue.h"

namespace talvora
{
void PendingMidiQueue::push (const juce::MidiMessage& message, uint32_t nowMs) noexcept
{
    const int size = message.getRawDataSize();
    // Only 1- to 3-byte messages fit an event, so SysEx and empty messages are ignored.
    if (size <= 0 || size > 3)
        return;

    if (count == capacity)
    {
        dropOldestNoteOn();
        // With no note-on to drop, the new message is lost.
        if (count == capacity)
            return;
    }

    auto& e = events[(size_t) ((head + count) % capacity)];
    const auto* raw = message.getRawData();
    e.size = size;
    for (int i = 0; i < 3; ++i)
        e.bytes[i] = i < size ? raw[i] : 0;
    e.time = nowMs;
    ++count;
}

void PendingMidiQueue::dropOldestNoteOn() noexcept
{
    for (int i = 0; i < count; ++i)
    {
        auto& e = events[(size_t) ((head + i) % capacity)];
        if (e.size != 0 && isNoteOn (e))
        {
            dropped[(size_t) (e.bytes[0] & 0x0f)][(size_t) (e.bytes[1] & 0x7f)] = true;
            e.size = 0; // a hole: skipped when drained
            // Close the hole when it sits at the front, so the slot is reusable.
            while (count > 0 && events[(size_t) head].size == 0)
            {
                head = (head + 1) % capacity;
                --count;
            }
            if (count < capacity)
                return;
            // The hole sits inside the queue: compact once to free the slot.
            int write = 0;
            for (int r = 0; r < count; ++r)
            {
                const auto& src = events[(size_t) ((head + r) % capacity)];
                if (src.size != 0)
                    events[(size_t) ((head + write++) % capacity)] = src;
            }
            // Survivors keep their order, and the freed slots end up at the tail.
            count = write;
            return;
        }
    }
}

bool PendingMidiQueue::admit (const Event& e, uint32_t nowMs) noexcept
{
    const auto channel = (size_t) (e.bytes[0] & 0x0f);
    const auto key = (size_t) (e.bytes[1] & 0x7f);

    if ((e.bytes[0] & 0xf0) >= 0xf0)
        return true;

    if (isNoteOn (e))
    {
        // Unsigned difference: correct across the millisecond counter's wrap.
        const bool late = (uint32_t) (nowMs - e.time) > maxNoteOnDelayMs;
        // A note-on that is in time clears any old mark for its key. For example, with time
        // 4294967290 and nowMs 5, the delay comes out as 11 ms.
        dropped[channel][key] = late;
        return ! late;
    }

    if (isNoteOff (e) && dropped[channel][key])
    {
        dropped[channel][key] = false;
        return false;
    }

    return true;
}
}
