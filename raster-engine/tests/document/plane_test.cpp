/*
 * Checks the memory behind Plane8 and Plane16 and the copies made between planes. A plane gets its
 * block from the engine or from an installed allocator hook, and carries with it what is needed to
 * give the block back, through moves, reset and detach. Rows lie stride bytes apart in Plane8, and
 * the spare bytes past the columns have rules of their own. Large engine blocks are separate
 * memory mappings, whose pages must vanish with the plane. The hook is global state, so tests
 * install it through HookGuard and count allocations and releases.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/worker_pool.h"
#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/document/plane_allocator.h"

namespace photodoc {
namespace {

// A hook that hands out dirty blocks with a stride of cols + 3 and counts
// what comes back; every test that installs it clears it again.
std::atomic<int> g_hook_allocs{0};
// Atomic, like the allocation count, because one test makes and drops planes on worker threads.
std::atomic<int> g_hook_releases{0};
// Taken off the stride that dirty_allocate reports; 4 makes it one byte less than the columns.
std::int32_t g_hook_stride_shortfall = 0;

bool dirty_allocate(std::int32_t rows, std::int32_t cols, std::int32_t, PlaneBlock* block) {
  const std::int32_t stride = cols + 3 - g_hook_stride_shortfall;
  // Four more bytes per row than the stride says, so even with the shortfall of 4 the block really
  // holds cols + 3 bytes per row.
  auto* mem = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(rows) * static_cast<std::size_t>(stride + 4)));
  // A nonzero pattern, so that a fill the plane forgets to do shows up in the samples.
  std::memset(mem, 0xAB, static_cast<std::size_t>(rows) * static_cast<std::size_t>(stride + 4));
  block->data = mem;
  block->stride = stride;
  block->owner = 42;
  g_hook_allocs.fetch_add(1);
  return true;
}

// The owner value 42 set at allocation must come back unchanged with the block.
void counting_release(PlaneBlock* block) {
  EXPECT_EQ(block->owner, 42u);
  std::free(block->data);
  g_hook_releases.fetch_add(1);
}

// Starts each test with zeroed counters, then installs the hook. The destructor removes the hook
// but leaves the counters, so a release that happens after the guard is gone can still be checked.
struct HookGuard {
  HookGuard() {
    g_hook_allocs = 0;
    g_hook_releases = 0;
    g_hook_stride_shortfall = 0;
    set_plane_allocator(dirty_allocate, counting_release);
  }
  ~HookGuard() { set_plane_allocator(nullptr, nullptr); }
};

// Gathers only the columns of each row, so planes with different strides can be compared.
std::vector<std::uint8_t> samples(const Plane8& p) {
  std::vector<std::uint8_t> out;
  for (int r = 0; r < p.rows; ++r) out.insert(out.end(), p.row(r), p.row(r) + p.cols);
  return out;
}

TEST(Plane8, allocate_sizes_and_strides) {
  struct Case {
    std::int32_t rows, cols;
    bool ok;
    std::int32_t stride;
  };
  // The stride is the column count rounded up to a multiple of 64: 1 gives 64, 65 gives 128. 30720
  // columns are the most allowed and already such a multiple. A refused plane reports stride 0.
  for (const Case& c : {Case{2, 30720, true, 30720}, Case{2, 30721, false, 0}, Case{2, 1, true, 64},
                        Case{0, 5, false, 0}, Case{3, 65, true, 128}, Case{2, -1, false, 0}}) {
    Plane8 p = Plane8::allocate(c.rows, c.cols);
    EXPECT_EQ(p.has_data(), c.ok) << c.rows << "x" << c.cols;
    EXPECT_EQ(p.stride, c.stride) << c.cols;
    if (c.ok) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p.data) % 64, 0u);
    }
  }
  // The last argument is the channel count, and 0 channels are refused here, whereas adopt turns 0
  // into 1.
  EXPECT_FALSE(Plane8::allocate(2, 2, 0, 0).has_data());
}

TEST(Plane8, allocate_fills_samples_and_clears_spare_bytes) {
  Plane8 zero = Plane8::allocate(3, 10);
  // byte_size covers whole strides, so this loop reads the spare bytes too.
  for (std::uint64_t i = 0; i < zero.byte_size(); ++i) ASSERT_EQ(zero.data[i], 0) << i;
  Plane8 seven = Plane8::allocate(3, 10, 7);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 10; ++c) ASSERT_EQ(seven.row(r)[c], 7);
  EXPECT_EQ(seven.byte_size(), 3u * 64u);
}

TEST(Plane8, unwritten_planes_end_like_filled_ones_once_every_row_is_written) {
  for (const std::int32_t cols : {10, 64, 65}) {
    Plane8 filled = Plane8::allocate(3, cols, 7);
    Plane8 written = Plane8::allocate_unwritten(3, cols);
    ASSERT_TRUE(written.has_data());
    EXPECT_EQ(written.stride, filled.stride);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(written.data) % 64, 0u);
    std::memset(written.data, 0xAB, written.byte_size());  // what a reused block may hold
    // row_to_write has to clear the spare bytes itself: the loop writes only cols bytes over the
    // 0xAB pattern, yet the whole block must equal the filled one. At 10 columns that leaves 54
    // spare bytes per row, at 64 none.
    for (int r = 0; r < 3; ++r) std::memset(written.row_to_write(r), 7, static_cast<std::size_t>(cols));
    ASSERT_EQ(written.byte_size(), filled.byte_size());
    EXPECT_EQ(std::memcmp(written.data, filled.data, filled.byte_size()), 0) << cols << " columns, spare bytes included";
  }
  // A hook's block keeps the hook's bytes past the columns.
  HookGuard hook;
  Plane8 p = Plane8::allocate_unwritten(2, 5);
  ASSERT_TRUE(p.has_data());
  std::memset(p.row_to_write(1), 3, 5);
  // The hook's stride is 8 for 5 columns, so byte 5 is the first spare one. It belongs to the hook
  // and is not cleared.
  EXPECT_EQ(p.row(1)[5], 0xAB);
  EXPECT_EQ(p.row(0)[0], 0xAB) << "no fill";
}

TEST(Plane8, hook_blocks_always_take_the_fill) {
  HookGuard hook;
  // Fill 0 matters as much as 9: memory from a hook does not come zeroed, so the zero fill may not
  // be skipped.
  for (std::uint8_t fill : {0, 9}) {
    Plane8 p = Plane8::allocate(4, 5, fill, 2);
    ASSERT_TRUE(p.has_data());
    EXPECT_EQ(p.stride, 8);
    EXPECT_EQ(p.owner, 42u);
    EXPECT_EQ(p.channels, 2);
    EXPECT_EQ(samples(p), std::vector<std::uint8_t>(20, fill));
  }
  EXPECT_EQ(g_hook_releases.load(), 2);
}

TEST(Plane8, hook_block_with_short_stride_is_refused_and_returned) {
  HookGuard hook;
  g_hook_stride_shortfall = 4;  // stride cols - 1
  EXPECT_FALSE(Plane8::allocate(4, 5).has_data());
  EXPECT_EQ(g_hook_allocs.load(), 1);
  // The refused block goes back through the hook's release, so it does not leak.
  EXPECT_EQ(g_hook_releases.load(), 1);
}

TEST(Plane8, release_follows_the_plane_not_the_current_hook) {
  Plane8 hooked;
  {
    HookGuard hook;
    hooked = Plane8::allocate(2, 2, 1);
  }
  Plane8 own = Plane8::allocate(2, 2, 1);  // hook cleared: engine memory, freed with free()
  EXPECT_EQ(own.release, nullptr);
  // The hook is already cleared, yet the block must still reach counting_release: the plane
  // remembers its own release function.
  hooked.reset();
  EXPECT_EQ(g_hook_releases.load(), 1);
  EXPECT_EQ(hooked.data, nullptr);
  EXPECT_EQ(hooked.channels, 1);
}

TEST(Plane8, hook_is_read_safely_from_workers) {
  HookGuard hook;
  platform::parallel_for(0, 64, [](int b0, int b1) {
    for (int i = b0; i < b1; ++i) {
      Plane8 p = Plane8::allocate(3, 3, 1);
      ASSERT_EQ(p.owner, 42u);
    }
  });
  EXPECT_EQ(g_hook_allocs.load(), 64);
  // Each plane dies at the end of its loop pass, so releases match allocations once parallel_for
  // returns.
  EXPECT_EQ(g_hook_releases.load(), 64);
}

TEST(Plane8, adopt_and_detach_hand_over_the_block) {
  void* mem = nullptr;
  ASSERT_EQ(posix_memalign(&mem, 64, 64 * 2), 0);
  PlaneBlock block{static_cast<std::uint8_t*>(mem), 64, 5};
  // 65 columns do not fit the stride of 64. A refused adopt leaves the block with the caller,
  // which is why the same block can be offered again below.
  EXPECT_FALSE(Plane8::adopt(2, 65, 1, block, nullptr).has_data());
  EXPECT_FALSE(Plane8::adopt(0, 4, 1, block, nullptr).has_data());
  Plane8 p = Plane8::adopt(2, 60, 0, block, nullptr);
  ASSERT_EQ(p.data, block.data);
  EXPECT_EQ(p.channels, 1);
  EXPECT_EQ(p.owner, 5u);
  // detach empties the plane without freeing, so the caller owns the block from here and has to
  // free it.
  PlaneBlock back = p.detach();
  EXPECT_EQ(p.data, nullptr);
  EXPECT_EQ(back.data, block.data);
  EXPECT_EQ(back.stride, 64);
  std::free(back.data);
}

TEST(Plane8, moves_transfer_the_block) {
  Plane8 a = Plane8::allocate(2, 3, 4, 3);
  std::uint8_t* data = a.data;
  Plane8 b(std::move(a));
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.channels, 1);
  EXPECT_EQ(b.data, data);
  // Moving a plane onto itself must not release its block first, or the data would be lost.
  b = std::move(b);
  EXPECT_EQ(b.data, data);
  Plane8 c = Plane8::allocate(1, 1);
  c = std::move(b);
  EXPECT_EQ(c.data, data);
  EXPECT_EQ(c.channels, 3);
}

TEST(Plane8, crop_copies_inside_and_zeroes_what_leaves_the_plane) {
  Plane8 p = Plane8::allocate(70, 90);
  for (int r = 0; r < p.rows; ++r)
    for (int c = 0; c < p.cols; ++c) p.row(r)[c] = static_cast<std::uint8_t>(r * 3 + c + 1);
  // The whole plane, a part inside it, one rect past the top left corner and one past the bottom
  // right.
  for (const IRect rect : {IRect{0, 0, 70, 90}, IRect{5, 7, 66, 89}, IRect{-3, -4, 10, 12}, IRect{60, 80, 75, 99}}) {
    Plane8 out = p.crop(rect);
    ASSERT_TRUE(out.has_data());
    ASSERT_EQ(out.rows, rect.height());
    ASSERT_EQ(out.cols, rect.width());
    for (int r = 0; r < out.rows; ++r)
      for (int c = 0; c < out.cols; ++c) {
        const int y = rect.top + r, x = rect.left + c;
        // Sample values wrap at 256 (row 69, column 89 gives 297, stored as 41), so the expected
        // value goes through the same cast.
        const int expected = y >= 0 && y < 70 && x >= 0 && x < 90 ? static_cast<std::uint8_t>(y * 3 + x + 1) : 0;
        ASSERT_EQ(out.row(r)[c], expected) << r << "," << c;
      }
    for (int r = 0; r < out.rows; ++r)
      for (int c = out.cols; c < out.stride; ++c) ASSERT_EQ(out.row(r)[c], 0);  // spare bytes cleared
  }
  EXPECT_FALSE(p.crop(IRect{}).has_data());
}

TEST(Plane8, tile_grid) {
  Plane8 p = Plane8::allocate(600, 300);
  // The tile column comes first, then the tile row. In 600 x 300 samples, tile (1, 2) is the
  // bottom right one, 88 rows by 44 columns.
  EXPECT_EQ(p.tile_rect(1, 2), (IRect{512, 256, 600, 300}));
  EXPECT_TRUE(p.tile_rect(2, 0).empty());
  EXPECT_TRUE(p.tile_rect(0, 3).empty());
  EXPECT_TRUE(p.tile_rect(-1, 0).empty());
  EXPECT_TRUE(Plane8().tile_rect(0, 0).empty());
  p.fill_rect({512, 256, 600, 300}, 3);
  std::vector<std::uint8_t> tile = p.read_tile(1, 2);
  ASSERT_EQ(tile.size(), 88u * 44u);
  EXPECT_EQ(tile, std::vector<std::uint8_t>(88 * 44, 3));
  EXPECT_TRUE(p.read_tile(2, 0).empty());

  std::vector<std::uint8_t> bytes(88 * 44);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  std::vector<std::uint8_t> short_by_one(bytes.begin(), bytes.end() - 1);
  // The byte count must match the tile exactly; on a mismatch the tile stays as it was.
  EXPECT_FALSE(p.write_tile(1, 2, short_by_one));
  EXPECT_EQ(p.read_tile(1, 2), tile);
  EXPECT_TRUE(p.write_tile(1, 2, bytes));
  EXPECT_EQ(p.read_tile(1, 2), bytes);
  // Row 513, column 257 is the second row and second column of the tile, so it comes from byte 44
  // + 1.
  EXPECT_EQ(p.row(513)[257], bytes[44 + 1]);
}

// Copies within one plane must match a copy through a temporary plane.
TEST(Plane8, copy_rect_within_one_plane_in_both_directions) {
  for (int dst_row : {10, -10}) {
    Plane8 p = Plane8::allocate(120, 7);
    for (int r = 0; r < 120; ++r)
      for (int c = 0; c < 7; ++c) p.row(r)[c] = static_cast<std::uint8_t>(r * 7 + c);
    // Source and target overlap by 90 rows. Moving down by 10 must copy the last rows first, and
    // moving up the first rows first, or rows would be overwritten before they are read.
    const IRect src{dst_row > 0 ? 0 : 20, 0, dst_row > 0 ? 100 : 120, 7};
    Plane8 expected = p.clone();
    Plane8 temp = p.clone();
    expected.copy_rect(temp, src, src.top + dst_row, 0);
    p.copy_rect(p, src, src.top + dst_row, 0);
    EXPECT_EQ(samples(p), samples(expected)) << dst_row;
  }
}

TEST(Plane8, copy_rect_clips_both_sides_and_keeps_them_aligned) {
  Plane8 src = Plane8::allocate(4, 4);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) src.row(r)[c] = static_cast<std::uint8_t>(10 * r + c);
  Plane8 dst = Plane8::allocate(3, 3);
  // Source rows -1..2, cols 1..5 go to (-1, 1): every sample keeps its place,
  // only source rows 0..2, cols 1..2 land.
  dst.copy_rect(src, {-1, 1, 3, 6}, -1, 1);
  EXPECT_EQ(samples(dst), (std::vector<std::uint8_t>{0, 1, 2, 0, 11, 12, 0, 21, 22}));
  Plane8 empty;
  dst.copy_rect(empty, {0, 0, 3, 3}, 0, 0);
  EXPECT_EQ(dst.row(0)[1], 1);
}

TEST(Plane8, clone_copies_samples_and_channels) {
  EXPECT_FALSE(Plane8().clone().has_data());
  Plane8 p = Plane8::allocate(3, 70, 0, 4);
  p.fill_rect({1, 5, 2, 69}, 200);
  Plane8 copy = p.clone();
  EXPECT_NE(copy.data, p.data);
  EXPECT_EQ(copy.channels, 4);
  EXPECT_EQ(samples(copy), samples(p));
  {
    HookGuard hook;  // the copy comes from the hook with another stride
    Plane8 hooked = p.clone();
    // 70 columns plus the hook's 3, against 128 in the source, so clone has to copy row by row.
    EXPECT_EQ(hooked.stride, 73);
    EXPECT_EQ(samples(hooked), samples(p));
  }
}

TEST(Plane8, fill_rect_clips_and_fill_skips_spare_bytes) {
  Plane8 p = Plane8::allocate(3, 3);
  // Clipped to the 3 x 3 plane, this leaves rows 0 and 1 of column 2.
  p.fill_rect({-5, 2, 2, 10}, 1);
  EXPECT_EQ(samples(p), (std::vector<std::uint8_t>{0, 0, 1, 0, 0, 1, 0, 0, 0}));
  p.fill(9);
  EXPECT_EQ(samples(p), std::vector<std::uint8_t>(9, 9));
  EXPECT_EQ(p.row(0)[3], 0);
}

TEST(Plane16, allocate_fill_clone_and_tiles) {
  EXPECT_FALSE(Plane16::allocate(1, 30721).has_data());
  EXPECT_FALSE(Plane16::allocate(0, 1).has_data());
  Plane16 p = Plane16::allocate(300, 260, 0x1234);
  ASSERT_TRUE(p.has_data());
  for (std::size_t i = 0; i < p.sample_count(); ++i) ASSERT_EQ(p.data[i], 0x1234);
  p.fill_rect({256, 256, 400, 400}, 7);
  std::vector<std::uint8_t> tile = p.read_tile(1, 1);
  // The tile at (1, 1) is 44 rows by 4 columns with two bytes per sample. Tiles travel as bytes,
  // hence the memcpy to read one sample.
  ASSERT_EQ(tile.size(), 44u * 4u * 2u);
  std::uint16_t first = 0;
  std::memcpy(&first, tile.data(), 2);
  EXPECT_EQ(first, 7);
  EXPECT_FALSE(p.write_tile(1, 1, std::vector<std::uint8_t>(tile.size() - 1)));
  EXPECT_TRUE(p.write_tile(1, 1, std::vector<std::uint8_t>(tile.size(), 0)));
  EXPECT_EQ(p.row(299)[259], 0);

  Plane16 copy = p.clone();
  ASSERT_EQ(copy.sample_count(), p.sample_count());
  EXPECT_EQ(std::memcmp(copy.data, p.data, p.sample_count() * 2), 0);
  Plane16 moved = std::move(copy);
  EXPECT_EQ(copy.data, nullptr);
  EXPECT_EQ(moved.rows, 300);

  Plane16 small = Plane16::allocate(2, 2);
  // Placed at (1, 1) in a 2 x 2 plane, only the first of the 25 samples lands.
  small.copy_rect(p, {0, 0, 5, 5}, 1, 1);
  EXPECT_EQ(small.row(1)[1], 0x1234);
  EXPECT_EQ(small.row(0)[0], 0);
}

// Whether every page of [data, data + bytes) is mapped in this process.
bool pages_mapped(const void* data, std::size_t bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((bytes + page - 1) / page);
  // mincore fails when part of the range is not mapped, so its return value is the whole answer
  // and the residency bytes are ignored. It needs an address at the start of a page.
  return ::mincore(const_cast<void*>(data), bytes, resident.data()) == 0;
}

TEST(PlaneBlocks, large_blocks_are_own_mappings_given_back_when_the_plane_goes) {
  // 1200 x 1000 samples: past the mapping size at one byte a sample.
  constexpr std::int32_t kRows = 1200, kCols = 1000;
  // Each road makes a plane in its own way and calls check while the plane is alive; the plane is
  // destroyed when run returns.
  struct Road {
    const char* name;
    std::function<void(std::function<void(const void*, std::size_t)>)> run;
  };
  // A freed large block raises the C allocator's mapping threshold, as the
  // planes of a session's earlier steps do.
  std::free(std::malloc(std::size_t{16} << 20));
  const Plane8 source = Plane8::allocate(kRows, kCols, 5);
  const Plane16 source16 = Plane16::allocate(kRows, kCols, 5);
  const Road roads[] = {
      {"Plane8::allocate zero", [&](auto check) {
         Plane8 p = Plane8::allocate(kRows, kCols);
         // A step of 4093 reads at least one byte in every 4096-byte page without visiting each
         // byte.
         for (std::uint64_t i = 0; i < p.byte_size(); i += 4093) ASSERT_EQ(p.data[i], 0) << i;
         check(p.data, p.mapped_bytes);
       }},
      {"Plane8::allocate fill", [&](auto check) {
         Plane8 p = Plane8::allocate(kRows, kCols, 9);
         EXPECT_EQ(p.row(kRows - 1)[kCols - 1], 9);
         EXPECT_EQ(p.row(kRows - 1)[kCols], 0) << "spare bytes stay clear";
         check(p.data, p.mapped_bytes);
       }},
      {"Plane8::allocate_unwritten", [&](auto check) {
         Plane8 p = Plane8::allocate_unwritten(kRows, kCols);
         std::memset(p.row_to_write(3), 1, kCols);
         check(p.data, p.mapped_bytes);
       }},
      {"Plane8::clone", [&](auto check) {
         Plane8 p = source.clone();
         EXPECT_EQ(samples(p), samples(source));
         check(p.data, p.mapped_bytes);
       }},
      {"Plane8::crop", [&](auto check) {
         Plane8 p = source.crop({0, 0, kRows, kCols + 10});
         EXPECT_EQ(p.row(7)[kCols - 1], 5);
         EXPECT_EQ(p.row(7)[kCols], 0);
         check(p.data, p.mapped_bytes);
       }},
      {"Plane8 moved twice", [&](auto check) {
         Plane8 a = Plane8::allocate(kRows, kCols, 3);
         Plane8 b(std::move(a));
         Plane8 c = Plane8::allocate(1, 1);
         c = std::move(b);
         // Resetting the two emptied planes must not unmap the block that c now holds.
         a.reset();
         b.reset();
         EXPECT_EQ(c.row(kRows - 1)[0], 3) << "the block outlives the planes it left";
         check(c.data, c.mapped_bytes);
       }},
      {"Plane16::allocate", [&](auto check) {
         Plane16 p = Plane16::allocate(kRows, kCols);
         EXPECT_EQ(p.row(kRows - 1)[kCols - 1], 0);
         check(p.data, p.mapped_bytes);
       }},
      {"Plane16::clone then move", [&](auto check) {
         Plane16 p = source16.clone();
         Plane16 q = std::move(p);
         p.reset();
         EXPECT_EQ(std::memcmp(q.data, source16.data, q.sample_count() * 2), 0);
         check(q.data, q.mapped_bytes);
       }},
  };
  for (const Road& road : roads) {
    const void* block = nullptr;
    std::size_t bytes = 0;
    road.run([&](const void* data, std::size_t mapped) {
      block = data;
      bytes = mapped;
      ASSERT_GE(mapped, std::size_t{1} << 20) << road.name;
      EXPECT_TRUE(pages_mapped(data, mapped)) << road.name;
    });
    // Still null if a failed ASSERT ended the road before it reached check.
    ASSERT_NE(block, nullptr) << road.name;
    // By now the plane is gone. Memory kept by the C allocator for reuse would still be mapped and
    // fail here.
    EXPECT_FALSE(pages_mapped(block, bytes)) << road.name << ": its pages went back with the plane";
  }
}

TEST(PlaneBlocks, a_run_past_either_end_of_a_mapped_block_stops_the_program) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Plane16 p = Plane16::allocate(1200, 1000);
  ASSERT_NE(p.mapped_bytes, 0u);
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Protection works by whole pages. The block has 2,400,000 bytes, so with 4096-byte pages the
  // last page ends at 2,400,256, and the first write that must fault lies there.
  const std::size_t last_page_end = (p.mapped_bytes + page - 1) / page * page;
  // Volatile keeps the stray writes from being optimised away.
  volatile std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(p.data);
  EXPECT_DEATH(bytes[last_page_end] = 1, "");
  EXPECT_DEATH(bytes[-1] = 1, "");
  // The last byte is still writable. On a little-endian machine it is the high byte of the last
  // sample, hence 256.
  bytes[p.mapped_bytes - 1] = 1;
  EXPECT_EQ(p.row(1199)[999], 256);
}

TEST(PlaneBlocks, small_and_hook_blocks_stay_with_the_allocator) {
  EXPECT_EQ(Plane8::allocate(16, 1000).mapped_bytes, 0u);
  EXPECT_EQ(Plane16::allocate(16, 1000).mapped_bytes, 0u);
  HookGuard hook;
  // Large enough for a mapping of its own, but the hook takes precedence, and its block must go
  // back through the hook.
  Plane8 p = Plane8::allocate(1200, 1000);
  EXPECT_EQ(p.mapped_bytes, 0u);
  p.reset();
  EXPECT_EQ(g_hook_releases.load(), 1);
}

}  // namespace
}  // namespace photodoc
