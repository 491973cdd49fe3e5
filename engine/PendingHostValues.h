#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <optional>

namespace talvora
{
/** Host values that arrived while another writer held the sound, waiting for
    whoever holds the writers' gate next, in the order they came: values of
    different slots may interact ("VCO-1 Wave" on Dirac switches oscillator 2
    off), so they are applied as they would have been with the gate free.

    post never waits and allocates nothing, from any thread; take and the
    stamp queries belong to the writer inside the gate. Should more values
    wait than the queue holds, the latest value of each further slot waits
    beside it and follows once the queue is empty: only then is the order
    between slots lost.

    Every value is stamped when it is posted, one count per slot, so the
    order of the values of one slot is the order of their posts, whatever
    threads they came from. take passes on only a value newer than the last
    one of its slot passed on or marked applied: one that waited behind newer
    values (its poster stopped between claiming a cell and filling it, or it
    queued while a newer one went past the full queue) is dropped, and no
    slot ever goes back to an older value. */
class PendingHostValues
{
public:
    static constexpr int numSlots = 128;
    /** The host values the queue holds. */
    static constexpr std::uint32_t capacity = 128;
    /** Room for editor writes besides: host values that fill the queue do
        not keep an editor write out. */
    static constexpr std::uint32_t editRoom = 128;
    static constexpr std::uint32_t numCells = capacity + editRoom;
    /** ParameterIds an editor write may carry are below this. */
    static constexpr int numIds = 128;

    /** An editor write as the taker gets it. */
    struct Edit
    {
        int id = 0;
        int subIndex = 0;
        float value = 0.0f;
        std::uint32_t stamp = 0;
    };

    PendingHostValues() noexcept
    {
        for (std::uint32_t i = 0; i < numCells; ++i)
            cells[i].sequence.store (i);
    }

    /** Posts a value; returns its stamp. */
    std::uint32_t post (int slot, float value) noexcept
    {
        const auto stamp = stampLatest (slot);

        // Once values overflow, later ones follow them until they are taken.
        if (! overflowing() && tryQueue ((std::uint32_t) slot, value, stamp, capacity, [] (std::uint32_t) {}))
            return stamp;

        // Only a newer value replaces one that waits there. The word is in
        // place before its flag, so a taker that sees the flag reads it.
        auto& waiting = overflowValues[(size_t) slot];
        const auto word = overflowWord (stamp, value);
        auto current = waiting.load();
        while ((current == 0 || isNewer (stamp, stampOf (current))) && ! waiting.compare_exchange_weak (current, word)) {}
        overflowFlags[(size_t) slot / 64].fetch_or (std::uint64_t (1) << (slot % 64));
        return stamp;
    }

    /** Queues an editor write of id (0 .. numIds - 1); stamp is of its host
        slot, if any. False when the queue is full. Host values waiting beside
        the queue do not hold it back: they are of other slots, or newer. */
    bool postEdit (int id, int subIndex, float value, std::uint32_t stamp) noexcept
    {
        const auto sub = (std::uint32_t) (subIndex < 0 ? 0 : subIndex > maxSubIndex ? maxSubIndex : subIndex);
        return tryQueue (editFlag | (sub << 16) | (std::uint32_t) id, value, stamp, numCells, [&] (std::uint32_t position)
        {
            // Before the cell is filled: whoever takes the write finds it in flight.
            inFlightSubIndex[(size_t) id].store ((std::uint8_t) sub);
            inFlight[(size_t) id].store (inFlightWord (position, value));
            auto end = editsEnd.load();
            while (isNewer (position + 1, end) && ! editsEnd.compare_exchange_weak (end, position + 1)) {}
        });
    }

    /** Editor writes wait that were posted before the taker reached end. */
    bool editsWaitBefore (std::uint32_t end) const noexcept { return isNewer (end, head.load()); }
    bool editsWait() const noexcept { return editsWaitBefore (editsEnd.load()); }
    /** Where the queue stands after the last editor write posted so far. */
    std::uint32_t getEditsEnd() const noexcept { return editsEnd.load(); }

    /** Any thread: the latest editor write of id with this sub-index that is
        not yet in a published sound. Read it before the sound: a write no
        longer in flight is in a sound published before the answer. */
    std::optional<float> editInFlight (int id, int subIndex) const noexcept
    {
        if (id < 0 || id >= numIds)
            return std::nullopt;
        const auto word = inFlight[(size_t) id].load();
        const auto sub = subIndex < 0 ? 0 : subIndex > maxSubIndex ? maxSubIndex : subIndex;
        if (word == 0 || inFlightSubIndex[(size_t) id].load() != sub || ! isUnpublished (stampOf (word)))
            return std::nullopt;
        return toFloat ((std::uint32_t) word);
    }

    /** Inside the gate, once the sound with every value taken is published. */
    void markPublished() noexcept
    {
        publishedHead.store (head.load());
        if (editsTaken.none())
            return;
        for (int id = 0; id < numIds; ++id)
        {
            if (! editsTaken[(size_t) id])
                continue;
            // A write posted since stays in flight.
            auto word = inFlight[(size_t) id].load();
            if (word != 0 && ! isUnpublished (stampOf (word)))
                inFlight[(size_t) id].compare_exchange_strong (word, 0);
        }
        editsTaken.reset();
    }

    /** A value waits that the taker can take now. */
    bool any() const noexcept { return isReady (head.load()) || overflowing(); }

    /** A stamp newer than every value of the slot posted so far. */
    std::uint32_t stampLatest (int slot) noexcept { return stamps[(size_t) slot].fetch_add (1) + 1; }

    /** stampLatest for one thread that stamps many values (the audio thread,
        which writes every slot a host automates before each block): it
        takes a run of stamps at once and hands them out while no other
        thread has stamped a value of the slot since, which a plain load
        tells. Each of them is then newer than every value posted before it,
        and every later post's is newer still. Only one thread may call it. */
    std::uint32_t stampLatestFromRun (int slot) noexcept
    {
        auto& run = stampRuns[(size_t) slot];
        if (run.next != run.end && stamps[(size_t) slot].load() == run.end)
            return ++run.next;
        run.next = stamps[(size_t) slot].fetch_add (stampRunLength) + 1;
        run.end = run.next + stampRunLength - 1;
        return run.next;
    }

    /** Inside the gate: a value of the slot with this stamp is applied
        without waiting here, unless a newer one was (false then); what waits
        of that slot from before it is dropped. */
    bool markApplied (int slot, std::uint32_t stamp) noexcept
    {
        if (! isNewest (slot, stamp))
            return false;
        lastTaken[(size_t) slot] = stamp;
        return true;
    }

    /** Inside the gate: the stamp is newer than the last one taken or marked
        applied for the slot. */
    bool isNewest (int slot, std::uint32_t stamp) const noexcept { return isNewer (stamp, lastTaken[(size_t) slot]); }

    /** Calls take (slot, value) for the host values and takeEdit (Edit) for
        the editor writes waiting when it is called, in the order they came,
        at most maxValues of them; values that came when the queue was full
        follow, in slot order, once the queue is empty. Host values older
        than one already passed on for their slot are dropped (they count
        towards maxValues all the same); editor writes are passed on with
        their stamps. */
    template <typename Take, typename TakeEdit>
    void take (std::uint32_t maxValues, Take&& takeValue, TakeEdit&& takeEdit)
    {
        const std::uint32_t end = tail.load();
        std::uint32_t position = head.load();
        std::uint32_t taken = 0;
        for (; position != end && taken < maxValues && isReady (position); ++position, ++taken)
        {
            auto& cell = cells[position % numCells];
            const auto payload = cell.payload.load();
            const auto stamp = cell.stamp.load();
            cell.sequence.store (position + numCells);
            head.store (position + 1);
            const auto key = (std::uint32_t) (payload >> 32);
            const auto value = toFloat ((std::uint32_t) payload);
            if ((key & editFlag) == 0)
            {
                passOn ((int) key, value, stamp, takeValue);
                continue;
            }
            const int id = (int) (key & 0xffffu);
            editsTaken.set ((size_t) id);
            takeEdit (Edit { id, (int) ((key >> 16) & 0xffu), value, stamp });
        }

        // A cell claimed but not yet filled ends the queue for now; the
        // overflowed values are taken past it all the same, since its value,
        // when it comes, is dropped should it be the older.
        if (taken >= maxValues || ! overflowing())
            return;
        for (size_t word = 0; word < overflowFlags.size(); ++word)
        {
            auto flagged = overflowFlags[word].exchange (0);
            while (flagged != 0)
            {
                const int bit = __builtin_ctzll (flagged);
                flagged &= flagged - 1;
                const int slot = (int) word * 64 + bit;
                if (const auto waiting = overflowValues[(size_t) slot].exchange (0); waiting != 0)
                    passOn (slot, toFloat ((std::uint32_t) waiting), stampOf (waiting), takeValue);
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
        std::atomic<std::uint32_t> stamp { 0 };
    };

    template <typename Take>
    void passOn (int slot, float value, std::uint32_t stamp, Take& takeValue)
    {
        if (markApplied (slot, stamp))
            takeValue (slot, value);
    }

    /** Queues the value unless room values wait in the queue already;
        claimed (position) runs once the cell is this poster's, before it is
        filled. */
    template <typename Claimed>
    bool tryQueue (std::uint32_t key, float value, std::uint32_t stamp, std::uint32_t room, Claimed&& claimed) noexcept
    {
        auto position = tail.load();
        for (;;)
        {
            if (position - head.load() >= room)
                return false;
            auto& cell = cells[position % numCells];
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
                claimed (position);
                cell.payload.store (((std::uint64_t) key << 32) | fromFloat (value));
                cell.stamp.store (stamp);
                cell.sequence.store (position + 1);
                return true;
            }
        }
    }

    bool isReady (std::uint32_t position) const noexcept
    {
        return cells[position % numCells].sequence.load() == position + 1;
    }

    bool overflowing() const noexcept { return overflowFlags[0].load() != 0 || overflowFlags[1].load() != 0; }

    /** Stamps are compared in 31 bits (what an overflowed value keeps of
        its stamp), across their wrap: the stamps compared of one slot are
        never 2^30 posts of that slot apart. */
    static constexpr std::uint32_t stampMask = 0x7fffffffu;
    static bool isNewer (std::uint32_t a, std::uint32_t b) noexcept
    {
        const auto ahead = (a - b) & stampMask;
        return ahead != 0 && ahead <= (stampMask >> 1);
    }

    /** An overflowed value: a presence bit, 31 bits of stamp, the value; 0 is none. */
    static std::uint64_t overflowWord (std::uint32_t stamp, float value) noexcept
    {
        return (std::uint64_t (1) << 63) | ((std::uint64_t) (stamp & stampMask) << 32) | fromFloat (value);
    }

    static std::uint32_t stampOf (std::uint64_t word) noexcept { return (std::uint32_t) (word >> 32) & stampMask; }

    /** An editor write in flight: a presence bit, 31 bits of its queue position, the value. */
    static std::uint64_t inFlightWord (std::uint32_t position, float value) noexcept { return overflowWord (position, value); }

    /** A queue position (in 31 bits) the published sound does not hold yet. */
    bool isUnpublished (std::uint32_t position) const noexcept
    {
        return ! isNewer (publishedHead.load() & stampMask, position);
    }

    static constexpr std::uint32_t editFlag = 0x80000000u;
    static constexpr int maxSubIndex = 255;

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

    std::array<Cell, numCells> cells;
    std::atomic<std::uint32_t> head { 0 }, tail { 0 };
    std::array<std::atomic<std::uint64_t>, numSlots> overflowValues {};
    std::array<std::atomic<std::uint64_t>, numSlots / 64> overflowFlags {};
    /** The count of posts of each slot: the stamp of its latest value. */
    std::array<std::atomic<std::uint32_t>, numSlots> stamps {};
    /** stampLatestFromRun's caller's own: the last stamp of each slot's run
        handed out, and the run's last. */
    struct StampRun
    {
        std::uint32_t next = 0, end = 0;
    };
    static constexpr std::uint32_t stampRunLength = 64;
    std::array<StampRun, numSlots> stampRuns {};
    /** The taker's own: the stamp of the last value of each slot passed on. */
    std::array<std::uint32_t, numSlots> lastTaken {};
    /** The queue position after the last editor write posted. */
    std::atomic<std::uint32_t> editsEnd { 0 };
    /** The queue position up to which the values are in a published sound. */
    std::atomic<std::uint32_t> publishedHead { 0 };
    /** The latest editor write of each id and its sub-index, until published. */
    std::array<std::atomic<std::uint64_t>, numIds> inFlight {};
    std::array<std::atomic<std::uint8_t>, numIds> inFlightSubIndex {};
    /** The taker's own: ids of editor writes taken since the last publish. */
    std::bitset<numIds> editsTaken;
};
}
