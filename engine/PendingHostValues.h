#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace talvora
{
/** Host values that arrived while another writer held the sound, waiting for
    whoever holds the writers' gate next, in the order they came: values of
    different slots may interact ("VCO-1 Wave" on Dirac switches oscillator 2
    off), so they are applied as they would have been with the gate free.

    post never waits and allocates nothing, from any thread; take belongs to
    the writer inside the gate. Should more values wait than the queue holds,
    the latest value of each further slot waits beside it and follows once
    the queue is empty: only then is the order between slots lost. */
class PendingHostValues
{
public:
    static constexpr int numSlots = 128;
    static constexpr std::uint32_t capacity = 128;

    PendingHostValues() noexcept
    {
        for (std::uint32_t i = 0; i < capacity; ++i)
            cells[i].sequence.store (i);
    }

    void post (int slot, float value) noexcept
    {
        // Once values overflow, later ones follow them until they are taken.
        if (! overflowing() && tryQueue (slot, value))
            return;

        // The value is in place before its flag: a writer that sees the flag reads it.
        overflowValues[(size_t) slot].store (value);
        overflowFlags[(size_t) slot / 64].fetch_or (std::uint64_t (1) << (slot % 64));
    }

    /** A value waits that the taker can take now. */
    bool any() const noexcept { return isReady (head.load()) || overflowing(); }

    /** Calls take (slot, value) for the values waiting when it is called, in
        the order they came, at most maxValues of them; values that came when
        the queue was full follow, in slot order, once the queue is empty. */
    template <typename Take>
    void take (std::uint32_t maxValues, Take&& takeValue)
    {
        const std::uint32_t end = tail.load();
        std::uint32_t position = head.load();
        std::uint32_t taken = 0;
        for (; position != end && taken < maxValues && isReady (position); ++position, ++taken)
        {
            auto& cell = cells[position % capacity];
            const auto payload = cell.payload.load();
            cell.sequence.store (position + capacity);
            head.store (position + 1);
            takeValue ((int) (payload >> 32), toFloat ((std::uint32_t) payload));
        }

        if (isReady (position) || ! overflowing())
            return;
        for (size_t word = 0; word < overflowFlags.size(); ++word)
        {
            auto waiting = overflowFlags[word].exchange (0);
            while (waiting != 0)
            {
                const int bit = __builtin_ctzll (waiting);
                waiting &= waiting - 1;
                const int slot = (int) word * 64 + bit;
                takeValue (slot, overflowValues[(size_t) slot].load());
            }
        }
    }

private:
    /** One queued value; its sequence says whose turn the cell is (the
        bounded queue of many writers and one reader after D. Vyukov). */
    struct Cell
    {
        std::atomic<std::uint32_t> sequence { 0 };
        std::atomic<std::uint64_t> payload { 0 };
    };

    bool tryQueue (int slot, float value) noexcept
    {
        auto position = tail.load();
        for (;;)
        {
            auto& cell = cells[position % capacity];
            const auto turn = (std::int32_t) (cell.sequence.load() - position);
            if (turn < 0)
                return false;   // full: the taker has not freed this cell yet
            if (turn > 0)
            {
                position = tail.load();
                continue;
            }
            if (tail.compare_exchange_weak (position, position + 1))
            {
                cell.payload.store (((std::uint64_t) (std::uint32_t) slot << 32) | fromFloat (value));
                cell.sequence.store (position + 1);
                return true;
            }
        }
    }

    bool isReady (std::uint32_t position) const noexcept
    {
        return cells[position % capacity].sequence.load() == position + 1;
    }

    bool overflowing() const noexcept { return overflowFlags[0].load() != 0 || overflowFlags[1].load() != 0; }

    static std::uint32_t fromFloat (float v) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof (bits));
        return bits;
    }

    static float toFloat (std::uint32_t bits) noexcept
    {
        float v;
        std::memcpy (&v, &bits, sizeof (v));
        return v;
    }

    std::array<Cell, capacity> cells;
    std::atomic<std::uint32_t> head { 0 }, tail { 0 };
    std::array<std::atomic<float>, numSlots> overflowValues {};
    std::array<std::atomic<std::uint64_t>, numSlots / 64> overflowFlags {};
};
}
