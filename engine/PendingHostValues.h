#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace talvora
{
/** Host values that arrived while another writer held the sound: the latest
    value of each slot, waiting for whoever holds the writers' gate next.

    post never waits and allocates nothing, from any thread; takeAll belongs
    to the writer inside the gate. A slot written twice before it is taken
    keeps its latest value, as a host expects of a parameter. */
class PendingHostValues
{
public:
    static constexpr int numSlots = 128;

    void post (int slot, float value) noexcept
    {
        // The value is in place before its flag: a writer that sees the flag reads it.
        values[(size_t) slot].store (value);
        flags[(size_t) slot / 64].fetch_or (std::uint64_t (1) << (slot % 64));
    }

    bool any() const noexcept { return flags[0].load() != 0 || flags[1].load() != 0; }

    /** Calls take (slot, value) for every waiting slot, in slot order. */
    template <typename Take>
    void takeAll (Take&& take)
    {
        for (size_t word = 0; word < flags.size(); ++word)
        {
            auto waiting = flags[word].exchange (0);
            while (waiting != 0)
            {
                const int bit = __builtin_ctzll (waiting);
                waiting &= waiting - 1;
                const int slot = (int) word * 64 + bit;
                take (slot, values[(size_t) slot].load());
            }
        }
    }

private:
    std::array<std::atomic<float>, numSlots> values {};
    std::array<std::atomic<std::uint64_t>, numSlots / 64> flags {};
};
}
