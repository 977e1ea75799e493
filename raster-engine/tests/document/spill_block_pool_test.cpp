#include <gtest/gtest.h>

#include <memory>

#include "raster-engine/history/spill_block_pool.h"

namespace photodoc {
namespace {

TEST(SpillBlockPool, a_block_let_go_of_serves_the_next_take_of_its_size) {
  SpillBlockPool pool;
  pool.set_capacity(1000);
  std::shared_ptr<std::uint8_t> first = pool.take(400);
  ASSERT_TRUE(first);
  std::uint8_t* const address = first.get();
  first.get()[399] = 7;
  first.reset();
  EXPECT_EQ(pool.kept_bytes(), 400u);
  // Another size gets a block of its own; the kept one waits for its size.
  std::shared_ptr<std::uint8_t> other = pool.take(300);
  ASSERT_TRUE(other);
  EXPECT_NE(other.get(), address);
  std::shared_ptr<std::uint8_t> again = pool.take(400);
  EXPECT_EQ(again.get(), address);
  EXPECT_EQ(pool.kept_bytes(), 0u);
  EXPECT_FALSE(pool.take(0));
}

TEST(SpillBlockPool, the_capacity_bounds_what_is_kept) {
  SpillBlockPool pool;
  pool.set_capacity(1000);
  std::shared_ptr<std::uint8_t> blocks[3] = {pool.take(400), pool.take(400), pool.take(400)};
  for (auto& block : blocks) block.reset();
  EXPECT_EQ(pool.kept_bytes(), 800u);
  pool.set_capacity(500);
  EXPECT_EQ(pool.kept_bytes(), 400u);
  pool.set_capacity(0);
  EXPECT_EQ(pool.kept_bytes(), 0u);
  std::shared_ptr<std::uint8_t> late = pool.take(400);
  late.reset();
  EXPECT_EQ(pool.kept_bytes(), 0u);
}

TEST(SpillBlockPool, planes_let_go_of_serve_takes_of_their_size_within_the_capacity) {
  SpillBlockPool pool;
  pool.set_capacity(3 * 64 * 100);
  Plane8 plane = Plane8::allocate(100, 64);
  Plane16 deep = Plane16::allocate(10, 64);
  const void* const bytes = plane.data;
  const void* const samples = deep.data;
  pool.give(std::move(plane));
  pool.give(std::move(deep));
  EXPECT_FALSE(plane.has_data());
  EXPECT_EQ(pool.kept_bytes(), 64u * 100 + 2 * 64 * 10);
  // Another size, or another channel count, finds nothing.
  EXPECT_FALSE(pool.take_plane8(100, 63, 1).has_data());
  EXPECT_FALSE(pool.take_plane8(100, 64, 3).has_data());
  EXPECT_FALSE(pool.take_plane16(64, 10).has_data());
  EXPECT_EQ(pool.take_plane8(100, 64, 1).data, bytes);
  EXPECT_EQ(pool.take_plane16(10, 64).data, samples);
  EXPECT_EQ(pool.kept_bytes(), 0u);
  // Past the capacity a plane is freed, and a lower capacity frees kept ones.
  for (int i = 0; i < 4; ++i) pool.give(Plane8::allocate(100, 64));
  EXPECT_EQ(pool.kept_bytes(), 3u * 64 * 100);
  pool.set_capacity(64 * 100);
  EXPECT_EQ(pool.kept_bytes(), 64u * 100);
  pool.set_capacity(0);
  EXPECT_EQ(pool.kept_bytes(), 0u);
  EXPECT_FALSE(pool.take_plane8(100, 64, 1).has_data());
}

TEST(SpillBlockPool, a_block_may_outlive_its_pool) {
  std::shared_ptr<std::uint8_t> block;
  {
    SpillBlockPool pool;
    pool.set_capacity(1 << 20);
    block = pool.take(4096);
    ASSERT_TRUE(block);
  }
  block.get()[4095] = 1;
  block.reset();  // freed, not given back: under ASan a leak or a use after free fails here
}

}  // namespace
}  // namespace photodoc
