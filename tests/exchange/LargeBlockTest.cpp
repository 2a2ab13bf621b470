#include "exchange/LargeBlock.h"

#include <gtest/gtest.h>

#include <cstring>

using quorvex::LargeBlock;

// Blocks given up are taken up again when they are large enough, the smallest first, with
// what was written in them still there (they are never cleared twice); a block too small for
// a request is passed over, and one taken is no longer there for the next request.
TEST(LargeBlock, KeptBlocksAreTakenUpAgainWhenLargeEnough) {
    LargeBlock::keepReleased();
    LargeBlock small = LargeBlock::take(3u << 20);
    LargeBlock big = LargeBlock::take(9u << 20);
    ASSERT_TRUE(small && big);
    EXPECT_GE(small.size(), 3u << 20);
    EXPECT_GE(big.size(), 9u << 20);
    std::memset(small.data(), 7, small.size());
    std::memset(big.data(), 9, big.size());
    void* const smallData = small.data();
    void* const bigData = big.data();
    small.release();
    big.release();
    EXPECT_FALSE(small);

    LargeBlock first = LargeBlock::take(1u << 20);
    EXPECT_EQ(first.data(), smallData);
    EXPECT_EQ(static_cast<unsigned char*>(first.data())[first.size() - 1], 7);
    LargeBlock second = LargeBlock::take(1u << 20);
    EXPECT_EQ(second.data(), bigData);
    LargeBlock third = LargeBlock::take(1u << 20);
    EXPECT_TRUE(third);
    EXPECT_NE(third.data(), smallData);
    EXPECT_NE(third.data(), bigData);

    LargeBlock moved = std::move(second);
    EXPECT_EQ(moved.data(), bigData);
    EXPECT_FALSE(second);
}
