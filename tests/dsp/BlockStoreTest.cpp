#include "engine/dsp/BlockStore.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace talvora;

namespace
{
constexpr int n = BlockStore::blockSize;

/** A source ring whose sample i holds 1000 + i, so a copied block is
    recognisable, and a destination ring of the same size holding -1. */
struct CopyFixture
{
    BlockStore src, dst;

    explicit CopyFixture (int blocks, int srcWritePos = 0)
    {
        src.allocate (blocks * n);
        std::array<float, n> block {};
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < n; ++i)
                block[(size_t) i] = 1000.0f + (float) (b * n + i);
            src.write (block.data());
        }
        src.setWritePos (srcWritePos);

        dst.allocate (blocks * n);
        block.fill (-1.0f);
        for (int b = 0; b < blocks; ++b)
            dst.write (block.data());
    }

    bool holdsSource (int block) const
    {
        for (int i = 0; i < n; ++i)
        {
            const int s = block * n + i;
            if (dst.getSamples()[s] != 1000.0f + (float) s)
                return false;
        }
        return true;
    }

    std::vector<int> copiedBlocks() const
    {
        std::vector<int> blocks;
        for (int b = 0; b < dst.getBlockCount(); ++b)
            if (holdsSource (b))
                blocks.push_back (b);
        return blocks;
    }
};
}

TEST (BlockStoreTest, AllocationRoundsUpToAPowerOfTwoOfWholeBlocks)
{
    struct Case { int samples, length; };
    for (auto c : { Case { 0, 0 }, Case { -5, 0 }, Case { 1, 64 }, Case { 100, 128 },
                    Case { 4096, 4096 }, Case { 441000, 524288 } })
    {
        BlockStore store;
        store.allocate (c.samples);
        EXPECT_EQ (store.getLength(), c.length) << c.samples;
        EXPECT_EQ (store.getBlockCount(), c.length / n) << c.samples;
        EXPECT_EQ (store.missingBlocks(), 0);
    }

    // An empty store takes no write, fetch or claim, and takes over an empty source.
    BlockStore empty, other;
    std::array<float, n> block {};
    empty.write (block.data());
    EXPECT_EQ (empty.getWritePos(), 0);
    EXPECT_TRUE (empty.copyFrom (other));
    EXPECT_FALSE (empty.fetchBlock (3));
    EXPECT_FALSE (empty.claimBlock (-1));
    empty.fetchRange (-100, 100);
    EXPECT_EQ (empty.missingBlocks(), 0);
}

TEST (BlockStoreTest, LazyCopyStartsWithBlocksZeroOneAndTheWriteBlock)
{
    struct Case { int writePos; std::vector<int> copied; };
    for (const auto& c : { Case { 5 * n, { 0, 1, 5 } }, Case { 0, { 0, 1, 2 } }, Case { n, { 0, 1, 2 } },
                           Case { 7 * n + 3, { 0, 1, 7 } } })
    {
        CopyFixture f (8, c.writePos);
        ASSERT_TRUE (f.dst.copyFrom (f.src));
        EXPECT_EQ (f.dst.getWritePos(), c.writePos);
        EXPECT_EQ (f.dst.missingBlocks(), 8 - 3);
        EXPECT_EQ (f.copiedBlocks(), c.copied) << c.writePos;
    }
}

TEST (BlockStoreTest, FetchesCopyEachMissingBlockOnceAndWrapTheRing)
{
    {
        CopyFixture f (8);
        f.dst.copyFrom (f.src); // 0, 1, 2 present
        f.dst.fetchRange (5 * n + 10, 6 * n + 20);
        EXPECT_EQ (f.copiedBlocks(), (std::vector<int> { 0, 1, 2, 5, 6 }));
        EXPECT_EQ (f.dst.missingBlocks(), 3);
        // Blocks 5 and 6 are present, so the fetch moves on to block 7.
        EXPECT_TRUE (f.dst.fetchBlock (5));
        EXPECT_TRUE (f.holdsSource (7));
        EXPECT_EQ (f.dst.missingBlocks(), 2);
    }
    {
        // A range over the ring end takes the tail and continues at the head.
        // Each fetch of a present block copies the next missing one within two.
        CopyFixture f (64, 8 * n);
        f.dst.copyFrom (f.src); // 0, 1, 8
        f.dst.fetchRange (62 * n + 5, 2 * n + 3);
        EXPECT_EQ (f.copiedBlocks(), (std::vector<int> { 0, 1, 2, 3, 4, 8, 62, 63 }));
        // Negative positions and block indices wrap modulo the ring.
        f.dst.fetchRange (-3 * n, -3 * n + 1);
        EXPECT_TRUE (f.holdsSource (61));
        EXPECT_TRUE (f.dst.fetchBlock (-6)); // block 58
        EXPECT_TRUE (f.holdsSource (58));
        EXPECT_EQ (f.dst.missingBlocks(), 64 - 10);
    }
    {
        // A range that runs backwards by a few blocks fetches from its end to its start.
        CopyFixture f (32, 16 * n);
        f.dst.copyFrom (f.src);
        f.dst.fetchRange (9 * n, 7 * n);
        for (int b : { 7, 8, 9 })
            EXPECT_TRUE (f.holdsSource (b)) << b;
    }
}

TEST (BlockStoreTest, WritesClaimTheirBlocksSoSourceDataNeverOverwritesThem)
{
    CopyFixture f (8, 4 * n);
    f.dst.copyFrom (f.src); // 0, 1, 4 present
    f.dst.setWritePos (6 * n);
    std::array<float, n> fresh {};
    fresh.fill (7.0f);
    f.dst.write (fresh.data());
    EXPECT_EQ (f.dst.missingBlocks(), 8 - 4);
    f.dst.fetchRange (6 * n, 6 * n + 63); // block 6 is claimed: this copies block 7
    EXPECT_EQ (f.dst.getSamples()[6 * n + 17], 7.0f);
    EXPECT_TRUE (f.holdsSource (7));

    // A write that starts inside a missing block keeps the source's samples
    // in the parts of both blocks it does not cover.
    f.dst.setWritePos (2 * n + 16);
    f.dst.write (fresh.data());
    EXPECT_EQ (f.dst.getSamples()[2 * n + 15], 1000.0f + (float) (2 * n + 15));
    EXPECT_EQ (f.dst.getSamples()[2 * n + 16], 7.0f);
    EXPECT_EQ (f.dst.getSamples()[3 * n + 15], 7.0f);
    EXPECT_EQ (f.dst.getSamples()[3 * n + 16], 1000.0f + (float) (3 * n + 16));
    EXPECT_EQ (f.dst.missingBlocks(), 8 - 7);
}

TEST (BlockStoreTest, MarkAllPresentEndsTheCopyAndKeepsTheOldSamples)
{
    CopyFixture f (8);
    f.dst.copyFrom (f.src);
    f.dst.markAllPresent();
    EXPECT_EQ (f.dst.missingBlocks(), 0);
    f.dst.fetchRange (0, 8 * n - 1);
    EXPECT_FALSE (f.dst.claimBlock (4));
    EXPECT_EQ (f.copiedBlocks(), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (f.dst.getSamples()[4 * n], -1.0f);
    EXPECT_EQ (f.dst.missingBlocks(), 0);

    // A new allocation also ends a copy, and the count never drops below 0.
    f.dst.copyFrom (f.src);
    f.dst.allocate (8 * n);
    EXPECT_EQ (f.dst.missingBlocks(), 0);
    f.dst.fetchRange (0, 8 * n - 1);
    EXPECT_EQ (f.dst.missingBlocks(), 0);
}

TEST (BlockStoreTest, EagerCopyTakesTheWholeRingAndTooSmallAStoreRefuses)
{
    CopyFixture f (8, 3 * n);
    ASSERT_TRUE (f.dst.copyFrom (f.src, false));
    EXPECT_EQ (f.copiedBlocks().size(), 8u);
    EXPECT_EQ (f.dst.missingBlocks(), 0);

    BlockStore small;
    small.allocate (4 * n);
    small.setWritePos (n);
    EXPECT_FALSE (small.copyFrom (f.src));
    EXPECT_EQ (small.getLength(), 4 * n);
    EXPECT_EQ (small.getWritePos(), n);

    // A larger store takes over the smaller ring's length.
    BlockStore large;
    large.allocate (64 * n);
    ASSERT_TRUE (large.copyFrom (f.src));
    EXPECT_EQ (large.getLength(), 8 * n);
    EXPECT_EQ (large.getBlockCount(), 8);
}

TEST (BlockStoreTest, NonFiniteSamplesNeverEnterTheRing)
{
    BlockStore store;
    store.allocate (2 * n);
    std::array<float, n> block {};
    block.fill (0.5f);
    block[3] = std::numeric_limits<float>::quiet_NaN();
    block[9] = std::numeric_limits<float>::infinity();
    block[10] = -std::numeric_limits<float>::infinity();
    store.write (block.data());
    for (int i = 0; i < n; ++i)
        EXPECT_EQ (store.getSamples()[i], (i == 3 || i == 9 || i == 10) ? 0.0f : 0.5f) << i;
}

TEST (BlockStoreTest, CatchUpEndsACopyThatNoReadOrWriteReaches)
{
    CopyFixture f (16, 8 * n);
    f.dst.copyFrom (f.src); // 0, 1, 8 present
    f.dst.fetchAhead (3);
    EXPECT_EQ (f.copiedBlocks(), (std::vector<int> { 0, 1, 2, 3, 4, 8 }));
    int calls = 1;
    for (; f.dst.missingBlocks() > 0 && calls < 100; ++calls)
        f.dst.fetchAhead (3);
    EXPECT_EQ (calls, 5); // 13 missing blocks, three per call
    EXPECT_EQ (f.copiedBlocks().size(), 16u);
}

TEST (BlockStoreTest, CubicReadFetchesTwoSamplesBeforeAndOneAfterItsPositions)
{
    struct Case { float position; std::vector<int> copied; };
    // Blocks 0, 1 and 8 are present from the start of the copy.
    for (const auto& c : { Case { 5 * n + 1.5f, { 0, 1, 4, 5, 8 } },   // reads 5n - 1 .. 5n + 2
                           Case { 5 * n + 40.0f, { 0, 1, 5, 8 } },
                           Case { 16 * n + 0.25f, { 0, 1, 2, 8, 15 } } }) // wraps: reads -2 .. 1, block 0 moves on to 2
    {
        CopyFixture f (16, 8 * n);
        f.dst.copyFrom (f.src);
        std::array<float, n> positions {};
        positions.fill (c.position);
        f.dst.fetchForCubicRead (positions.data());
        EXPECT_EQ (f.copiedBlocks(), c.copied) << c.position;
    }
}
