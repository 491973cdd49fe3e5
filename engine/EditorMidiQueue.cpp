/*
 * Copies an editor message of one to three bytes into the single-writer ring and publishes it with
 * a release store of the written count; a full ring keeps only note-offs, as flags.
 */
#include "engine/EditorMidiQueue.h"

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
        // Channel 1 sets bit 0 and channel 16 sets bit 15.
        const auto bit = (uint16_t) (1u << (message.getChannel() - 1));
        pendingNoteOffs[(size_t) message.getNoteNumber()].fetch_or (bit, std::memory_order_acq_rel);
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
