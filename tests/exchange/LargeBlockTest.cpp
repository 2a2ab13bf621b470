#include "exchange/LargeBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

using quorvex::LargeBlock;

// A block holds what is written in it to its last byte, whether mapped for itself or taken
// from the heap, and moving it hands over the memory without a copy; a block given up leaves
// an empty one.
TEST(LargeBlock, HoldsItsBytesMappedOrFromTheHeap) {
    for (const bool heap : {false, true}) {
        if (heap) LargeBlock::fromHeap();
        EXPECT_EQ(LargeBlock::fromHeapNow(), heap);
        LargeBlock small = LargeBlock::take(3u << 20);
        LargeBlock big = LargeBlock::take((9u << 20) + 1);
        ASSERT_TRUE(small && big);
        EXPECT_GE(small.size(), 3u << 20);
        EXPECT_GE(big.size(), (9u << 20) + 1);
        std::memset(small.data(), 7, small.size());
        std::memset(big.data(), 9, big.size());
        EXPECT_EQ(static_cast<unsigned char*>(small.data())[small.size() - 1], 7);
        EXPECT_EQ(static_cast<unsigned char*>(big.data())[0], 9);

        void* const bigData = big.data();
        LargeBlock moved = std::move(big);
        EXPECT_EQ(moved.data(), bigData);
        EXPECT_FALSE(big);
        small = std::move(moved);
        EXPECT_EQ(small.data(), bigData);
        EXPECT_EQ(static_cast<unsigned char*>(small.data())[small.size() - 1], 9);
        small.release();
        EXPECT_FALSE(small);
        EXPECT_EQ(small.size(), 0u);
    }
}
