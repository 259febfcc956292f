// The pool of a chain's records: every piece aligned and apart from the others, small chains
// in small blocks, large ones in blocks of a large page, a piece larger than a block refused.
#include "model/RecordPool.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <new>
#include <utility>
#include <vector>

using namespace vexa;

TEST(RecordPool, PiecesAreAlignedAndApartAcrossGrowingBlocks) {
    RecordPool pool;
    std::vector<std::pair<std::uintptr_t, std::size_t>> pieces;
    // Some 6 MiB in pieces of odd sizes and alignments: every block size is passed through.
    const std::size_t sizes[] = {24, 640, 8, 4000, 333};
    const std::size_t aligns[] = {8, 16, 64, 8, 32};
    for (int i = 0; i < 15000; ++i) {
        const std::size_t bytes = sizes[i % 5], align = aligns[i % 5];
        void* p = pool.take(bytes, align);
        ASSERT_NE(p, nullptr);
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        ASSERT_EQ(at % align, 0U) << i;
        static_cast<char*>(p)[0] = 1; // writable, start and end
        static_cast<char*>(p)[bytes - 1] = 1;
        pieces.emplace_back(at, bytes);
    }
    std::sort(pieces.begin(), pieces.end());
    for (std::size_t i = 1; i < pieces.size(); ++i)
        ASSERT_LE(pieces[i - 1].first + pieces[i - 1].second, pieces[i].first) << i;
    // A piece as large as a block and more than a block.
    EXPECT_NE(pool.take(RecordPool::kBlock, 8), nullptr);
    EXPECT_THROW(pool.take(RecordPool::kBlock + 1, 8), std::bad_alloc);
}

// A pool lasts as long as the last record made in it.
TEST(RecordPool, RecordsKeepTheirPool) {
    std::shared_ptr<std::vector<int>> kept;
    std::weak_ptr<RecordPool> gone;
    {
        auto pool = std::make_shared<RecordPool>();
        gone = pool;
        kept = std::allocate_shared<std::vector<int>>(PoolAllocator<std::vector<int>>(pool), 3, 7);
    }
    EXPECT_FALSE(gone.expired());
    EXPECT_EQ(kept->at(2), 7);
    kept.reset();
    EXPECT_TRUE(gone.expired());
}
