#pragma once

#include "engine/dsp/ZeroedSampleMemory.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace talvora
{
/** The sample memory of one delay line: a power-of-two ring of floats written
    in blocks of 64, with one "present" flag per block.

    A voice store takes over a pre-rendered store lazily: copyFrom marks every
    block missing and copies only a few; afterwards every read fetches the
    blocks under it first (fetchRange) and every write claims its block, so the
    history arrives as it is played and fresh audio is never overwritten by
    old source data.

    Threads: one thread at a time writes, reads and copies into a store (the
    thread rendering its network). The only cross-thread access is the read of
    the source store's samples, which the owner of the source must keep
    unchanged while any copy from it still misses blocks (missingBlocks() > 0,
    safe to poll from any thread). allocate and release allocate or free and
    belong off the audio thread; everything else allocates nothing. */
class BlockStore
{
public:
    static constexpr int blockSize = 64;

    BlockStore() = default;
    ~BlockStore();
    BlockStore (const BlockStore&) = delete;
    BlockStore& operator= (const BlockStore&) = delete;

    /** A ring of the smallest power of two >= samples (0 gives an empty ring).
        Memory that is already large enough stays in use; new memory is taken
        as untouched zero pages. Every block becomes present and the missing
        count 0. When the ring length changes the ring is zeroed and the write
        position returns to 0. */
    void allocate (int samples);

    /** allocate (samples) only when the memory held is too small for that
        ring; otherwise nothing changes (a copy under way goes on). */
    void reserve (int samples);

    /** Frees the samples and flags; the ring becomes empty. */
    void release();

    /** When anything was written: the memory is given back and replaced by
        fresh zero pages of the same size (a ring of that size, all present). */
    void returnWrittenPages();

    /** Zeroes the ring and sets the write position to 0. Only the part that
        was written since the memory was last zero is cleared. */
    void clear();

    /** Appends 64 samples at the write position (nothing when empty). A block
        the write fills completely is claimed; one it fills only partly is
        fetched first, so the rest of it keeps the source's samples. */
    void write (const float* block);

    /** Starts taking over src: write position and ring length follow src; with
        lazy, every block is marked missing and blocks 0, 1 and the write block
        are fetched; otherwise the whole ring is copied at once. Returns false
        (and changes nothing) when this store's memory is smaller than src's ring. */
    bool copyFrom (const BlockStore& src, bool lazy = true);

    /** Copies at most one missing block among block, block + 1, block + 2
        (indices wrap modulo the block count). False when nothing was copied,
        when there is no source or the ring has no blocks. */
    bool fetchBlock (int block);

    /** Makes every block under the sample positions first..last present.
        Positions are taken modulo the ring length and may be negative; a range
        with last < first wraps the ring end, unless it runs backwards by less
        than 20 blocks, when the blocks from last to first are fetched. */
    void fetchRange (int firstSample, int lastSample);

    /** Makes present every block a cubic read (interpolateCubic) of these 64
        positions touches: two samples before the lowest position to one after
        the highest. */
    void fetchForCubicRead (const float* positions);

    /** Copies up to maxBlocks missing blocks in ring order, continuing where the
        last call stopped, so a copy also ends for blocks no read or write
        reaches (a loop store while the cloud is not frozen). */
    void fetchAhead (int maxBlocks);

    /** Marks a block present without copying; false when it already was. */
    bool claimBlock (int block);

    /** Ends any copy: every block present, missing count 0. */
    void markAllPresent();

    /** Blocks still to be copied; any thread may poll it. */
    int missingBlocks() const noexcept { return missing.load(); }

    bool hasSamples() const noexcept { return length > 0; }
    int getLength() const noexcept { return length; }
    int getBlockCount() const noexcept { return blockCount.load(); }
    int getWritePos() const noexcept { return writePos; }
    /** Sets the write position (taken modulo the ring length). */
    void setWritePos (int position) noexcept;

    /** The ring (getLength() samples), for the delay reads and the loop
        pre-roll. Writes through it must stay within what write() has written
        since the last clear, so clear() knows what to zero. */
    float* getSamples() noexcept { return samples.get(); }
    const float* getSamples() const noexcept { return samples.get(); }

    /** Bytes of sample and flag memory held (touched or not). */
    size_t getMemoryBytes() const noexcept;
    /** Samples from the start of the memory that may be non-zero: what was
        written or copied since the memory was last zero. */
    int getWrittenExtent() const noexcept { return writtenEnd; }

    /** The smallest power of two >= samples (1 for samples <= 1). */
    static int ringLengthFor (int samples) noexcept;

private:
    void copyBlock (int block) noexcept;
    void markWritten (int end) noexcept { writtenEnd = end > writtenEnd ? end : writtenEnd; }
    /** Zeroes what was written and forgets it. */
    void zeroWritten() noexcept;
    void fetchExactBlock (int block) noexcept;
    void markMissingBlockPresent (int block) noexcept;
    int wrapBlock (int block) const noexcept;

    std::atomic<const BlockStore*> source { nullptr };
    std::unique_ptr<uint8_t[]> present;
    std::atomic<int> blockCount { 0 };
    std::atomic<int> missing { 0 };
    int writePos = 0;
    int aheadCursor = 0;
    int length = 0;
    ZeroedSampleMemory samples;
    int capacity = 0;
    int writtenEnd = 0;
    /** What the ring and its flags take, for readers on other threads (the
        settings page's memory figure) while a render worker reallocates. */
    std::atomic<size_t> memoryBytes { 0 };
    static size_t bytesFor (int ringCapacity) noexcept;
};
}
