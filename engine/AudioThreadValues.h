#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace talvora
{
/** The host values the audio thread writes, kept for it until they are in a
    published sound. The audio thread adds them; whoever holds the writers'
    gate takes them into the draft (the audio thread itself at the start of
    its next block, or another writer or the timer while it cannot get in),
    and marks them published once the draft is. Until then the audio thread
    lays them over its own copy of the sound, so a value it writes before a
    block is in that block whoever holds the gate.

    Nothing waits, allocates or locks; an entry is reused only once it is
    published. */
class AudioThreadValues
{
public:
    static constexpr std::uint32_t capacity = 256;

    struct Entry
    {
        int slot = 0;
        float value = 0.0f;
        std::uint32_t stamp = 0;
    };

    /** Audio thread: false when the values not yet published fill every entry. */
    bool add (int slot, float value, std::uint32_t stamp) noexcept
    {
        const auto end = tail.load (std::memory_order_relaxed);
        if (end - published.load (std::memory_order_acquire) >= capacity)
            return false;
        entries[end % capacity] = { slot, value, stamp };
        tail.store (end + 1, std::memory_order_release);
        return true;
    }

    /** Any thread: values added and not yet taken wait. */
    bool any() const noexcept { return tail.load (std::memory_order_acquire) != taken.load (std::memory_order_relaxed); }

    /** Inside the gate: take (entry) for every value added and not yet taken, in order. */
    template <typename Take>
    void take (Take&& takeEntry)
    {
        const auto end = tail.load (std::memory_order_acquire);
        for (auto position = taken.load (std::memory_order_relaxed); position != end; ++position)
        {
            takeEntry (entries[position % capacity]);
            taken.store (position + 1, std::memory_order_relaxed);
        }
    }

    /** Inside the gate, once the draft with every value taken is published
        (or when taking them changed nothing). */
    void markPublished() noexcept { published.store (taken.load (std::memory_order_relaxed), std::memory_order_release); }

    /** Audio thread: the position up to which the values are published.
        Read before copying the published sound: the copy holds them. */
    std::uint32_t getPublished() const noexcept { return published.load (std::memory_order_acquire); }

    /** Audio thread: the position after its last value. */
    std::uint32_t getEnd() const noexcept { return tail.load (std::memory_order_relaxed); }

    /** Audio thread: the value at a position not yet published. */
    const Entry& at (std::uint32_t position) const noexcept { return entries[position % capacity]; }

private:
    std::array<Entry, capacity> entries {};
    std::atomic<std::uint32_t> tail { 0 }, published { 0 };
    /** Moved only by the writer inside the gate; others look whether values wait. */
    std::atomic<std::uint32_t> taken { 0 };
};
}
