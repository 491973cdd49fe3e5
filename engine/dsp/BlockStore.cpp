/*
 * Keeps a power-of-two ring of float samples, written a block at a time, that can be filled lazily
 * from another store. A lazy copyFrom marks every block absent and records the source. Each later
 * access then copies the blocks it touches first, while the missing count is above zero: write
 * before it overwrites, fetchRange and fetchForCubicRead before a read, and fetchAhead in the
 * background. present holds one byte per block and missing counts the absent ones; once missing is
 * 0, every fetch returns at once. writtenEnd bounds the region that zeroing has to clear.
 */
#include "engine/dsp/BlockStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

namespace talvora
{
namespace
{
    // Ring lengths stop doubling at 2^30 samples.
    constexpr int maxRingLength = 1 << 30;
    /** A range whose end lies fewer blocks before its start runs backwards. */
    constexpr int backwardsLimitBlocks = 20;

    // Rounds toward minus infinity, so negative positions fall in the block before: floorDiv(-1,
    // 64) is -1, where -1 / 64 is 0.
    int floorDiv (int value, int divisor) noexcept
    {
        const int q = value / divisor;
        return (value % divisor != 0 && value < 0) ? q - 1 : q;
    }
}

BlockStore::~BlockStore() = default;

// The smallest power of two not below samples, capped: 100 gives 128, and 1 or less gives 1.
int BlockStore::ringLengthFor (int samples) noexcept
{
    int n = 1;
    while (n < samples && n < maxRingLength)
        n <<= 1;
    return n;
}

void BlockStore::allocate (int samplesWanted)
{
    // A ring shorter than one block could not hold a write; keep at least one block.
    const int n = samplesWanted > 0 ? std::max (blockSize, ringLengthFor (samplesWanted)) : 0;

    // Memory is replaced only when the ring must grow; a smaller or equal request reuses the
    // existing buffer.
    if (n > capacity)
    {
        // Fresh pages are zeros already; none of them is touched here.
        samples.reset ((size_t) n);
        present.reset (new uint8_t[(size_t) n / (size_t) blockSize]);
        capacity = n;
        memoryBytes.store (bytesFor (n), std::memory_order_relaxed);
        writtenEnd = 0;
    }

    if (n != length)
    {
        // Positions mean something else in a ring of another length: start silent.
        zeroWritten();
        writePos = 0;
    }

    length = n;
    blockCount.store (n / blockSize);
    // A freshly allocated ring has nothing to fetch: every block counts as present.
    if (n > 0)
        std::memset (present.get(), 1, (size_t) (n / blockSize));
    missing.store (0);
}

void BlockStore::reserve (int samplesWanted)
{
    // Grows only; with enough capacity it leaves the length, contents and write position
    // untouched.
    if (samplesWanted > 0 && std::max (blockSize, ringLengthFor (samplesWanted)) > capacity)
        allocate (samplesWanted);
}

void BlockStore::release()
{
    missing.store (0);
    blockCount.store (0);
    samples.reset (0);
    present.reset();
    capacity = length = writePos = writtenEnd = 0;
    memoryBytes.store (0, std::memory_order_relaxed);
}

// Frees the buffer and allocates it again at the same capacity, so written pages give way to fresh
// zero pages. The length becomes the capacity and the write position 0. A ring never written is
// left alone.
void BlockStore::returnWrittenPages()
{
    if (writtenEnd == 0)
        return;
    const int n = capacity;
    release();
    allocate (n);
}

void BlockStore::zeroWritten() noexcept
{
    if (writtenEnd > 0)
        std::memset (samples.get(), 0, sizeof (float) * (size_t) writtenEnd);
    writtenEnd = 0;
}

void BlockStore::clear()
{
    zeroWritten();
    writePos = 0;
}

// Masks the position into the ring: with length 1024, 1030 gives 6 and -1 gives 1023.
void BlockStore::setWritePos (int position) noexcept
{
    writePos = length > 0 ? (position & (length - 1)) : 0;
}

int BlockStore::wrapBlock (int block) const noexcept
{
    // The block count is a power of two: the mask is the modulo, negative blocks included.
    return block & (blockCount.load (std::memory_order_relaxed) - 1);
}

void BlockStore::markMissingBlockPresent (int block) noexcept
{
    present[(size_t) block] = 1;
    // Only the owning thread decrements, so a load and a store cannot lose a count.
    const int m = missing.load();
    if (m > 0)
        missing.store (m - 1);
}

void BlockStore::copyBlock (int block) noexcept
{
    // Copies the same offsets from the source, since copyFrom takes over the source's length and
    // write position. Blocks beyond either ring are skipped.
    const BlockStore* src = source.load();
    const int start = block * blockSize;
    if (src == nullptr || start + blockSize > length || start + blockSize > src->capacity)
        return;
    std::memcpy (samples.get() + start, src->samples.get() + start, sizeof (float) * blockSize);
    markWritten (start + blockSize);
}

void BlockStore::fetchExactBlock (int block) noexcept
{
    if (blockCount.load (std::memory_order_relaxed) <= 0)
        return;
    // Unlike fetchBlock, this copies exactly the wrapped block asked for, or nothing if it is
    // already present.
    const int b = wrapBlock (block);
    if (present[(size_t) b] != 0)
        return;
    markMissingBlockPresent (b);
    copyBlock (b);
}

void BlockStore::write (const float* block)
{
    if (length <= 0)
        return;

    // While blocks are still missing, the ones this write touches must be settled before it
    // overwrites them.
    if (missing.load (std::memory_order_relaxed) > 0 && source.load (std::memory_order_relaxed) != nullptr)
    {
        const int b = writePos / blockSize;
        // An aligned write covers its whole block, so the block is only claimed, without a copy.
        if (writePos % blockSize == 0)
            claimBlock (b);
        else
        {
            // The write covers parts of two blocks: the rest of each must come from the source.
            fetchExactBlock (b);
            fetchExactBlock (b + 1);
        }
    }

    // A non-finite sample would spread to every store that copies this one.
    float* ring = samples.get();
    const int mask = length - 1;
    for (int i = 0; i < blockSize; ++i)
    {
        const float x = block[i];
        ring[(writePos + i) & mask] = std::isfinite (x) ? x : 0.0f;
    }
    // A write that wraps is recorded up to the ring's end, which covers the whole ring.
    markWritten (writePos + blockSize > length ? length : writePos + blockSize);
    writePos = (writePos + blockSize) & mask;

    // The next write lands on lines last touched a whole ring ago: ask for them now.
    for (int i = 0; i < blockSize; i += 16)
        __builtin_prefetch (ring + ((writePos + i) & mask), 1);
    // The last sample of the next block, in case the stride above stops short of it.
    __builtin_prefetch (ring + ((writePos + blockSize - 1) & mask), 1);
}

bool BlockStore::copyFrom (const BlockStore& src, bool lazy)
{
    // Fails when asked to copy itself, or when the source's length exceeds this capacity.
    if (&src == this)
        return false;

    const int a = src.length;
    if (a > capacity)
        return false;

    writePos = src.writePos;
    length = a;
    const int count = a / blockSize;
    blockCount.store (count);

    // An eager copy takes the whole ring at once and leaves nothing missing.
    if (count == 0 || ! lazy)
    {
        if (count > 0)
        {
            std::memcpy (samples.get(), src.samples.get(), sizeof (float) * (size_t) a);
            markWritten (a);
            std::memset (present.get(), 1, (size_t) count);
        }
        missing.store (0);
        source.exchange (&src);
        return true;
    }

    std::memset (present.get(), 0, (size_t) count);
    missing.store (count);
    aheadCursor = 0;
    source.exchange (&src);

    // Each fetchBlock copies at most one block, so this fills the start of the ring and the block
    // under the write position first.
    fetchBlock (0);
    fetchBlock (1);
    fetchBlock (writePos / blockSize);
    return true;
}

bool BlockStore::fetchBlock (int block)
{
    if (source.load (std::memory_order_relaxed) == nullptr || blockCount.load (std::memory_order_relaxed) <= 0
        || missing.load (std::memory_order_relaxed) <= 0)
        return false;

    // Copies the first absent block among block, block + 1 and block + 2, and only that one: with
    // 5 present and 6 absent, block 6 is copied. Returns true when it copied.
    for (int i = 0; i < 3; ++i)
    {
        const int b = wrapBlock (block + i);
        if (present[(size_t) b] == 0)
        {
            markMissingBlockPresent (b);
            copyBlock (b);
            return true;
        }
    }
    return false;
}

void BlockStore::fetchRange (int firstSample, int lastSample)
{
    const int count = blockCount.load (std::memory_order_relaxed);
    if (count <= 0 || missing.load (std::memory_order_relaxed) <= 0
        || source.load (std::memory_order_relaxed) == nullptr)
        return;

    // An end fewer than 20 blocks before the start is read as a backward range and swapped. A
    // larger gap is read as a range that crosses the ring's end, so the length is added and
    // wrapBlock folds it back.
    if (lastSample < firstSample)
    {
        if (firstSample - lastSample < backwardsLimitBlocks * blockSize)
            std::swap (firstSample, lastSample);
        else
            lastSample += length;
    }

    const int first = floorDiv (firstSample, blockSize);
    // Capped at the ring's block count, so a range longer than the ring never loops over it twice.
    const int blocks = std::min (floorDiv (lastSample, blockSize) - first + 1, count);

    for (int i = 0; i < blocks; ++i)
        fetchBlock (first + i);
}

void BlockStore::fetchForCubicRead (const float* positions)
{
    if (missing.load (std::memory_order_relaxed) <= 0)
        return;

    float lowest, highest;
#if defined(__SSE2__) || defined(_M_X64)
    // Four running extremes from the first position on, as the plain loop:
    // a NaN never replaces an extreme (min/max_ps keep their second operand).
    __m128 low = _mm_set1_ps (positions[0]), high = low;
    for (int k = 0; k < blockSize; k += 4)
    {
        const __m128 p = _mm_loadu_ps (positions + k);
        low = _mm_min_ps (p, low);
        high = _mm_max_ps (p, high);
    }
    alignas (16) float lows[4], highs[4];
    _mm_store_ps (lows, low);
    _mm_store_ps (highs, high);
    lowest = std::min ({ lows[0], lows[1], lows[2], lows[3] });
    highest = std::max ({ highs[0], highs[1], highs[2], highs[3] });
#else
    lowest = highest = positions[0];
    for (int k = 1; k < blockSize; ++k)
    {
        lowest = std::min (lowest, positions[k]);
        highest = std::max (highest, positions[k]);
    }
#endif
    // Widens the span of this block's read positions by two samples below and one above: positions
    // 100.3..163.8 fetch samples 98..164.
    fetchRange ((int) std::floor (lowest) - 2, (int) std::floor (highest) + 1);
}

// Walks forward from aheadCursor, copying up to maxBlocks absent blocks; the cursor also passes
// present ones and goes back to 0 only in a lazy copyFrom.
void BlockStore::fetchAhead (int maxBlocks)
{
    if (missing.load (std::memory_order_relaxed) <= 0 || source.load (std::memory_order_relaxed) == nullptr)
        return;

    const int count = blockCount.load (std::memory_order_relaxed);
    while (maxBlocks > 0 && aheadCursor < count)
    {
        if (present[(size_t) aheadCursor] == 0)
        {
            markMissingBlockPresent (aheadCursor);
            copyBlock (aheadCursor);
            --maxBlocks;
        }
        ++aheadCursor;
    }
}

// For a caller that overwrites the whole block: it is marked present without a copy. True when it
// was absent.
bool BlockStore::claimBlock (int block)
{
    if (blockCount.load (std::memory_order_relaxed) <= 0)
        return false;
    const int b = wrapBlock (block);
    if (present[(size_t) b] != 0)
        return false;
    markMissingBlockPresent (b);
    return true;
}

// Ends the lazy copy: blocks still absent keep whatever this ring already held.
void BlockStore::markAllPresent()
{
    const int count = blockCount.load (std::memory_order_relaxed);
    if (count > 0)
        std::memset (present.get(), 1, (size_t) count);
    missing.store (0);
}

// Four bytes per sample plus one presence byte per block.
size_t BlockStore::bytesFor (int ringCapacity) noexcept
{
    return (size_t) ringCapacity * sizeof (float) + (size_t) (ringCapacity / blockSize);
}

size_t BlockStore::getMemoryBytes() const noexcept
{
    return memoryBytes.load (std::memory_order_relaxed);
}
}
