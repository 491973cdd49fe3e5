#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace talvora
{
/** A record one writer at a time publishes whole, and any number of readers
    on any thread copy without a lock and without allocating.

    There are two copies, each with a sequence count. The writer fills the
    copy that is not published (its count is odd meanwhile), then publishes
    it. A reader copies the published copy and checks that its count did not
    move; when a writer reused that copy meanwhile, the reader takes the copy
    published now. A writer stopped halfway never holds a reader up, because
    it only ever writes the copy that is not published: only a writer that
    publishes twice during one read makes the reader try again.

    Every word is a relaxed atomic, so a copy overlapping a write is a read
    that gets retried, not a data race; a copy that succeeds is exactly what
    one publish wrote. Writers must be serialised by the caller. */
template <typename Record>
class PublishedRecord
{
    static_assert (std::is_trivially_copyable_v<Record>, "copied word by word");

    /** Copied in 64-bit words; the last one may hold only the record's tail. */
    using Word = std::uint64_t;
    static constexpr std::size_t wordBytes = sizeof (Word);
    static constexpr std::size_t numWords = (sizeof (Record) + wordBytes - 1) / wordBytes;

public:
    explicit PublishedRecord (const Record& initial = Record()) noexcept
    {
        for (auto& copy : copies)
            storeWords (copy, initial);
    }

    PublishedRecord (const PublishedRecord&) = delete;
    PublishedRecord& operator= (const PublishedRecord&) = delete;

    /** The single writer: the record becomes what readers copy. */
    void publish (const Record& record) noexcept
    {
        const int next = 1 - published.load (std::memory_order_relaxed);
        auto& copy = copies[(std::size_t) next];
        const auto count = copy.sequence.load (std::memory_order_relaxed);
        copy.sequence.store (count + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
        storeWords (copy, record);
        copy.sequence.store (count + 2, std::memory_order_release);
        published.store (next, std::memory_order_release);
        publishCount.fetch_add (1, std::memory_order_release);
    }

    /** Copies the published record into out, making at most `attempts` tries;
        false (out untouched) when writers reused every copy tried meanwhile. */
    bool tryRead (Record& out, int attempts) const noexcept
    {
        return tryReadPart (out, 0, attempts);
    }

    /** The published record. Tries until a copy succeeds, which needs only a
        moment in which no writer publishes twice; it never waits for a writer. */
    Record read() const noexcept
    {
        // The copy fills every byte, so Record's own constructor (which may
        // compute defaults) need not run first.
        union Storage
        {
            Storage() noexcept {}
            Record record;
        } storage;
        readPart (storage.record, 0);
        return storage.record;
    }

    /** The part of the published record at byteOffset (a member's offset in
        Record, a multiple of 8), as read; false (out untouched) when no such
        part fits there. */
    template <typename Part>
    bool readPart (Part& out, std::size_t byteOffset) const noexcept
    {
        if (! fits (byteOffset, sizeof (Part)))
            return false;
        while (! tryReadPart (out, byteOffset, 64)) {}
        return true;
    }

    /** The part of the published record at byteOffset, as tryRead. */
    template <typename Part>
    bool tryReadPart (Part& out, std::size_t byteOffset, int attempts) const noexcept
    {
        static_assert (std::is_trivially_copyable_v<Part>);
        constexpr std::size_t words = (sizeof (Part) + wordBytes - 1) / wordBytes;
        const std::size_t first = byteOffset / wordBytes;
        if (! fits (byteOffset, sizeof (Part)))
            return false;

        std::array<Word, words> scratch;
        for (int attempt = 0; attempt < attempts; ++attempt)
        {
            const auto& copy = copies[(std::size_t) published.load (std::memory_order_acquire)];
            const auto count = copy.sequence.load (std::memory_order_acquire);
            if ((count & 1) != 0)
                continue;   // a writer is refilling it: the other one is published by now

            for (std::size_t i = 0; i < words; ++i)
                scratch[i] = copy.words[first + i].load (std::memory_order_relaxed);
            std::atomic_thread_fence (std::memory_order_acquire);
            if (copy.sequence.load (std::memory_order_relaxed) == count)
            {
                std::memcpy (static_cast<void*> (&out), scratch.data(), sizeof (Part));
                return true;
            }
        }
        return false;
    }

    /** How many times a record was published: a reader that saw this count
        before copies at least that publish. */
    std::uint32_t getPublishCount() const noexcept { return publishCount.load (std::memory_order_acquire); }

private:
    struct Copy
    {
        std::atomic<std::uint32_t> sequence { 0 };
        std::array<std::atomic<Word>, numWords> words {};
    };

    static constexpr bool fits (std::size_t byteOffset, std::size_t size) noexcept
    {
        return byteOffset % wordBytes == 0 && byteOffset <= sizeof (Record) && size <= sizeof (Record) - byteOffset;
    }

    static void storeWords (Copy& copy, const Record& record) noexcept
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (&record);
        constexpr std::size_t wholeWords = sizeof (Record) / wordBytes;
        for (std::size_t i = 0; i < wholeWords; ++i)
        {
            Word word;
            std::memcpy (&word, bytes + i * wordBytes, wordBytes);
            copy.words[i].store (word, std::memory_order_relaxed);
        }
        if constexpr (wholeWords < numWords)
        {
            Word tail = 0;
            std::memcpy (&tail, bytes + wholeWords * wordBytes, sizeof (Record) - wholeWords * wordBytes);
            copy.words[wholeWords].store (tail, std::memory_order_relaxed);
        }
    }

    std::array<Copy, 2> copies;
    std::atomic<int> published { 0 };
    std::atomic<std::uint32_t> publishCount { 0 };
};
}
