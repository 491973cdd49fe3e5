#include "engine/midi/PendingMidiQueue.h"

namespace talvora
{
void PendingMidiQueue::push (const juce::MidiMessage& message, uint32_t nowMs) noexcept
{
    const int size = message.getRawDataSize();
    if (size <= 0 || size > 3)
        return;

    Event incoming;
    const auto* raw = message.getRawData();
    incoming.size = size;
    for (int i = 0; i < 3; ++i)
        incoming.bytes[i] = i < size ? raw[i] : 0;
    incoming.time = nowMs;

    if (count == capacity)
        makeRoomFor (incoming);
    if (count == capacity)
        return;

    events[(size_t) ((head + count) % capacity)] = incoming;
    ++count;
}

void PendingMidiQueue::forgetDroppedNote (const juce::MidiMessage& message) noexcept
{
    // A note-off or a new note-on handled outside the queue ends the story of
    // a note-on the queue dropped: a later note-off on that key belongs to a
    // note that sounds.
    if (message.isNoteOnOrOff())
        dropped[(size_t) (message.getChannel() - 1)][(size_t) message.getNoteNumber()] = false;
}

//==============================================================================
void PendingMidiQueue::makeRoomFor (const Event& incoming) noexcept
{
    if (dropOldestNoteOn())
        return;
    if (dropSupersededValues (incoming))
        return;

    // Full of note-offs and values that each still count: a note-off still
    // gets in, in place of the oldest other event.
    if (! isNoteOff (incoming))
        return;
    for (int i = 0; i < count; ++i)
    {
        auto& e = events[(size_t) ((head + i) % capacity)];
        if (! isNoteOff (e))
        {
            e.size = 0;
            removeHoles();
            return;
        }
    }
}

bool PendingMidiQueue::dropOldestNoteOn() noexcept
{
    for (int i = 0; i < count; ++i)
    {
        auto& e = events[(size_t) ((head + i) % capacity)];
        if (e.size != 0 && isNoteOn (e))
        {
            dropped[(size_t) (e.bytes[0] & 0x0f)][(size_t) (e.bytes[1] & 0x7f)] = true;
            e.size = 0;
            removeHoles();
            return true;
        }
    }
    return false;
}

bool PendingMidiQueue::dropSupersededValues (const Event& incoming) noexcept
{
    // Only the newest value of each controller, channel pressure and pitch
    // wheel counts; the incoming one is the newest of all.
    std::array<bool, 16 * valueSlotsPerChannel> newer {};
    if (const int slot = valueSlot (incoming); slot >= 0)
        newer[(size_t) slot] = true;

    bool removed = false;
    for (int i = count; --i >= 0;)
    {
        auto& e = events[(size_t) ((head + i) % capacity)];
        const int slot = e.size != 0 ? valueSlot (e) : -1;
        if (slot < 0)
            continue;
        if (newer[(size_t) slot])
        {
            e.size = 0;
            removed = true;
        }
        newer[(size_t) slot] = true;
    }

    if (removed)
        removeHoles();
    return removed;
}

int PendingMidiQueue::valueSlot (const Event& e) noexcept
{
    const int channel = e.bytes[0] & 0x0f;
    switch (e.bytes[0] & 0xf0)
    {
        case 0xb0: return e.size >= 3 ? channel * valueSlotsPerChannel + (e.bytes[1] & 0x7f) : -1;
        case 0xd0: return channel * valueSlotsPerChannel + 128;
        case 0xe0: return channel * valueSlotsPerChannel + 129;
        default:   return -1;
    }
}

void PendingMidiQueue::removeHoles() noexcept
{
    int write = 0;
    for (int r = 0; r < count; ++r)
    {
        const auto& src = events[(size_t) ((head + r) % capacity)];
        if (src.size != 0)
            events[(size_t) ((head + write++) % capacity)] = src;
    }
    count = write;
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
