/*
 * push() is the writer side of the ring: it copies a short message into the slot the write count
 * names and only then publishes the new count with release order, so drain() never reads a
 * half-written slot.
 */
#include "engine/midi/EditorMidiQueue.h"

namespace talvora
{
bool EditorMidiQueue::push (const juce::MidiMessage& message) noexcept
{
    const int size = message.getRawDataSize();
    if (size < 1 || size > 3 || message.isSysEx())
        return false;

    const auto position = written.load (std::memory_order_relaxed);
    if (position - read.load (std::memory_order_acquire) >= (uint32_t) capacity)
    {
        if (! message.isNoteOff())
            return false;
        const auto index = (size_t) (message.getNoteNumber() * 16 + message.getChannel() - 1);
        // The top bit keeps the slot nonzero even when position is 0.
        keptNoteOffs[index].store ((uint64_t { 1 } << 32) | position, std::memory_order_release);
        overflowNoteOffs.store (true, std::memory_order_release);
        return true;
    }

    auto& e = events[position % capacity];
    std::copy (message.getRawData(), message.getRawData() + size, e.bytes);
    e.size = size;
    written.store (position + 1, std::memory_order_release);
    return true;
}
}
