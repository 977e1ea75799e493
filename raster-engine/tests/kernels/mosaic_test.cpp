/*
 * Checks the mosaic kernel against a slow average worked out cell by cell, for 8-bit and 16-bit
 * planes. A test fills a source plane, runs mosaic_impl through the two local wrappers and
 * compares the destination, whose sample (0, 0) stands for the rect's top-left corner. Further
 * cases pin down rounding, cut cells, refused arguments and equal output for different worker
 * counts.
 */
#include "raster-engine/kernels/mosaic.h"

#include <gtest/gtest.h>

#include <vector>

#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane16T;
using testing::Plane8T;
using testing::TestPlane;

// Cells by hand: the rounded-up mean of each cell's samples inside the rect.
template <typename Sample>
std::vector<Sample> plain_mosaic(const TestPlane<Sample>& src, const IRect& rect, int cell) {
  std::vector<Sample> out;
  for (int y = 0; y < rect.height(); ++y)
    for (int x = 0; x < rect.width(); ++x) {
      // Integer division snaps to the first row and column of the cell, counted from the rect's
      // corner and not the plane's: with cell 4, y = 9 gives top = 8.
      const int top = y / cell * cell, left = x / cell * cell;
      std::uint64_t sum = 0, n = 0;
      for (int i = top; i < std::min(top + cell, rect.height()); ++i)
        for (int j = left; j < std::min(left + cell, rect.width()); ++j, ++n)
          sum += src.at(rect.top + i, rect.left + j);
      // Adding n / 2 first rounds halves up. n is at least 1, since the cell contains (y, x)
      // itself.
      out.push_back(static_cast<Sample>((sum + n / 2) / n));
    }
  return out;
}

bool mosaic(Plane8T& s, Plane8T& d, const IRect& rect, int cell, std::string* e = nullptr) {
  return mosaic_impl<View8, unsigned short>(s.view(), d.view(), rect, cell, e);
}
bool mosaic(Plane16T& s, Plane16T& d, const IRect& rect, int cell, std::string* e = nullptr) {
  return mosaic_impl<View16, unsigned int>(s.view(), d.view(), rect, cell, e);
}

TEST(Mosaic, cells_take_the_rounded_mean_of_their_samples_inside_the_rect) {
  Plane8T src(70, 75);
  src.fill([](int y, int x) { return y == 3 ? std::uint8_t{255} : testing::busy_sample(y, x); });
  Plane16T src16(70, 75);
  src16.fill(
      [](int y, int x) { return y == 3 ? std::uint16_t{65535} : std::uint16_t(testing::busy_sample(y, x) * 257 + x); });
  // The last rect is 61 x 63 and off the origin, so cells anchored to the plane would show up, and
  // cell 64 is cut on both sides.
  const IRect rects[] = {{0, 0, 10, 10}, {0, 0, 70, 75}, {5, 7, 66, 70}};
  for (int cell : {2, 4, 7, 64})
    for (const IRect& rect : rects) {
      Plane8T d(70, 75);
      Plane16T d16(70, 75);
      ASSERT_TRUE(mosaic(src, d, rect, cell));
      EXPECT_EQ(d.pixels(rect.height(), rect.width()), plain_mosaic(src, rect, cell)) << cell;
      ASSERT_TRUE(mosaic(src16, d16, rect, cell));
      EXPECT_EQ(d16.pixels(rect.height(), rect.width()), plain_mosaic(src16, rect, cell)) << cell;
    }
}

TEST(Mosaic, halves_round_up_and_edge_cells_are_cut_short) {
  Plane8T pair(1, 2), out(1, 3);
  pair.at(0, 1) = 1;
  ASSERT_TRUE(mosaic(pair, out, {0, 0, 1, 2}, 2));
  EXPECT_EQ(out.at(0, 0), 1);  // 1 / 2 rounds up
  Plane8T three(1, 3);
  three.at(0, 2) = 1;
  ASSERT_TRUE(mosaic(three, out, {0, 0, 1, 3}, 3));
  EXPECT_EQ(out.at(0, 2), 0);  // 1 / 3 rounds down
  // Cell 4 on 10 x 10: the corner cell holds the four samples of rows and
  // columns 8 and 9 only.
  Plane8T ten(10, 10, 0), out10(10, 10);
  ten.at(8, 8) = 10, ten.at(8, 9) = 20, ten.at(9, 8) = 30, ten.at(9, 9) = 41;
  ASSERT_TRUE(mosaic(ten, out10, {0, 0, 10, 10}, 4));
  // The sum is 101 over 4 samples: (101 + 2) / 4 = 25. Dividing by a full cell of 16 would give 6.
  EXPECT_EQ(out10.at(9, 9), 25);
  EXPECT_EQ(out10.at(7, 7), 0);
}

TEST(Mosaic, cell_sizes_outside_2_to_64_are_refused_before_writing) {
  Plane8T src(8, 8, 50), dst(8, 8, 3);
  for (int cell : {1, 65, 0, -4}) {
    std::string error;
    EXPECT_FALSE(mosaic(src, dst, {0, 0, 8, 8}, cell, &error)) << cell;
    EXPECT_EQ(error, "the Mosaic cell size must be 2…64");
  }
  // The refused calls must leave the old 3s in place.
  EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(64, 3));
  std::string error;
  EXPECT_FALSE(mosaic(src, dst, {0, 0, 8, 9}, 4, &error));
  EXPECT_EQ(error, "the filter rect is not inside the source plane");
}

TEST(Mosaic, one_and_sixteen_workers_give_the_same_bytes) {
  Plane16T src(1500, 1300);
  src.fill([](int y, int x) { return static_cast<std::uint16_t>(testing::busy_sample(y, x) * 250 + y); });
  std::vector<std::vector<std::uint16_t>> results;
  // The worker count outlives the kernel call, so it is put back to 0 after the loop.
  for (int workers : {1, 16}) {
    set_worker_count(workers);
    Plane16T out(1500, 1300);
    ASSERT_TRUE(mosaic(src, out, {0, 0, 1500, 1300}, 3));
    results.push_back(out.pixels());
  }
  set_worker_count(0);
  EXPECT_EQ(results[0], results[1]);
}

}  // namespace
}  // namespace photodoc::fast
