/*
 * Checks a table that maps 24-bit colour keys to packed inks and adds blocks as colours are
 * stored. The tests cover plain lookup, sharing between threads and the cap on the number of
 * blocks.
 */
#include "raster-colour/solved_colours.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace photodoc::color {
namespace {

TEST(SolvedColours, finds_only_what_was_stored) {
  SolvedColours solved;
  std::uint32_t packed = 7;
  EXPECT_FALSE(solved.find(0x123456, &packed));
  EXPECT_EQ(packed, 7u);
  solved.store(0x123456, 0xAABBCCDD);
  ASSERT_TRUE(solved.find(0x123456, &packed));
  EXPECT_EQ(packed, 0xAABBCCDDu);
  // The same block, another slot; and the block's other corner.
  EXPECT_FALSE(solved.find(0x123457, &packed));
  // Zero is a legal key and a legal value, so a stored 0 has to be told apart from an empty slot.
  solved.store(0x000000, 0);
  solved.store(0xFFFFFF, 0xFFFFFFFF);
  ASSERT_TRUE(solved.find(0x000000, &packed));
  EXPECT_EQ(packed, 0u);
  ASSERT_TRUE(solved.find(0xFFFFFF, &packed));
  EXPECT_EQ(packed, 0xFFFFFFFFu);
  EXPECT_EQ(solved.block_count(), 3u);
}

TEST(SolvedColours, threads_storing_the_same_colours_agree) {
  SolvedColours solved;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (std::uint32_t key = 0; key < 20000; ++key) {
        std::uint32_t packed = 0;
        // Two threads may both miss a key and both store it, which is harmless here because they
        // write the same value.
        if (!solved.find(key * 97, &packed)) solved.store(key * 97, key ^ 0x5A5A5A5A);
        else EXPECT_EQ(packed, key ^ 0x5A5A5A5A);
      }
    });
  for (std::thread& t : threads) t.join();
  for (std::uint32_t key = 0; key < 20000; ++key) {
    std::uint32_t packed = 0;
    ASSERT_TRUE(solved.find(key * 97, &packed));
    EXPECT_EQ(packed, key ^ 0x5A5A5A5A);
  }
}

TEST(SolvedColours, stops_keeping_colours_at_the_block_limit) {
  // A block holds the colours that share the top six bits of each channel: block 65 is reached
  // through key 0x000404. Key 1 belongs to block 0, so it can still be stored at the limit.
  SolvedColours solved;
  // One colour in each of the first kMaxBlocks blocks along blue and green.
  for (std::uint32_t block = 0; block < SolvedColours::kMaxBlocks; ++block)
    solved.store((block >> 6 & 63) << 10 | (block & 63) << 2 | (block >> 12) << 18, block);
  EXPECT_EQ(solved.block_count(), SolvedColours::kMaxBlocks);
  std::uint32_t packed = 0;
  const std::uint32_t beyond = 0xFCFCFC;
  solved.store(beyond, 1);
  EXPECT_FALSE(solved.find(beyond, &packed));
  // Blocks that exist still take new colours.
  solved.store(1, 42);
  ASSERT_TRUE(solved.find(1, &packed));
  EXPECT_EQ(packed, 42u);
}

}  // namespace
}  // namespace photodoc::color
