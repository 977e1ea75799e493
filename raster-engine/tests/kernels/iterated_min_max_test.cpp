/*
 * Checks repeated minimum and maximum passes against a plain reference that runs one pass at a
 * time. Over a whole plane the two must agree, with edges repeated at each pass; on an inner rect
 * only the first pass may look outside it. The other tests cover refusals, the copy at radius 0,
 * and equal bytes for 1 and 16 workers.
 */
#include "raster-engine/kernels/iterated_min_max.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

// One pass by hand over a whole plane held as rows x cols samples, edges
// repeated: the 3 x 3 square or the five-pixel cross.
std::vector<std::uint8_t> plain_pass(const std::vector<std::uint8_t>& in, int rows, int cols, bool maximum,
                                     bool square) {
  // Writing to a separate vector keeps a pass from reading its own results, which would spread a
  // value farther than one sample.
  std::vector<std::uint8_t> out(in.size());
  auto at = [&](int y, int x) {
    return in[static_cast<std::size_t>(std::clamp(y, 0, rows - 1) * cols + std::clamp(x, 0, cols - 1))];
  };
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      std::uint8_t v = at(y, x);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          // Skipping the offsets where both dy and dx are nonzero removes the four corners and
          // leaves the cross.
          if (!square && dy != 0 && dx != 0) continue;
          v = maximum ? std::max(v, at(y + dy, x + dx)) : std::min(v, at(y + dy, x + dx));
        }
      out[static_cast<std::size_t>(y * cols + x)] = v;
    }
  return out;
}

TEST(IteratedMinMax, passes_follow_one_another_square_or_square_then_cross) {
  Plane8T src(23, 29);
  src.fill([](int y, int x) { return testing::busy_sample(y, x, 2); });
  for (bool maximum : {true, false})
    for (bool alternate : {false, true})
      for (int radius : {1, 2, 3, 4}) {
        Plane8T out(23, 29, 7);
        ASSERT_TRUE(iterated_min_max(src.view(), out.view(), {0, 0, 23, 29}, radius, maximum, alternate, nullptr));
        std::vector<std::uint8_t> expected = src.pixels();
        // Passes count from 1, so with alternate the even ones use the cross: radius 3 runs
        // square, cross, square.
        for (int pass = 1; pass <= radius; ++pass)
          expected = plain_pass(expected, 23, 29, maximum, !(alternate && pass % 2 == 0));
        EXPECT_EQ(out.pixels(), expected) << maximum << alternate << radius;
      }
}

TEST(IteratedMinMax, the_first_pass_reads_one_ring_beyond_the_rect_and_later_passes_only_the_result) {
  // A bright sample just outside the rect enters with the first pass and
  // then grows one column a pass; one two pixels outside never enters,
  // though iterating over the whole plane would bring it in.
  Plane8T src(12, 12, 0), out(4, 4);
  src.at(6, 3) = 200;
  src.at(8, 2) = 90;
  // The rect starts at column 4. The 200 at column 3 reaches column 4 in pass 1, column 5 in pass
  // 2 and column 6 in pass 3, so output columns 0 to 2 hold it and column 3 stays 0.
  ASSERT_TRUE(iterated_min_max(src.view(), out.view(), {4, 4, 8, 8}, 3, true, false, nullptr));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(out.at(y, x), x < 3 ? 200 : 0) << y << "," << x;
  // In the run above a stray 90 would be hidden under the 200, so here it stands alone.
  Plane8T lone(12, 12, 0);
  lone.at(8, 2) = 90;
  ASSERT_TRUE(iterated_min_max(lone.view(), out.view(), {4, 4, 8, 8}, 3, true, true, nullptr));
  EXPECT_EQ(out.pixels(), std::vector<std::uint8_t>(16, 0));
}

TEST(IteratedMinMax, negative_radius_fails_first_and_zero_copies) {
  std::string error;
  // Both views are empty too, so the message shows that the radius is checked before them.
  EXPECT_FALSE(iterated_min_max(View8{}, View8{}, {0, 0, 1, 1}, -1, true, false, &error));
  EXPECT_EQ(error, "negative radius");
  Plane8T src(5, 6), out(5, 6, 1);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  EXPECT_FALSE(iterated_min_max(src.view(), out.view(), {0, 0, 6, 6}, 1, true, false, &error));
  EXPECT_EQ(error, "the filter rect is not inside the source plane");
  ASSERT_TRUE(iterated_min_max(src.view(), out.view(), {1, 1, 4, 5}, 0, false, true, &error));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(out.at(y, x), src.at(y + 1, x + 1));
}

TEST(IteratedMinMax, one_and_sixteen_workers_give_the_same_bytes) {
  Plane8T src(900, 800);
  src.fill([](int y, int x) { return testing::busy_sample(y, x, 8); });
  std::vector<std::vector<std::uint8_t>> results;
  for (int workers : {1, 16}) {
    set_worker_count(workers);
    Plane8T out(880, 780);
    ASSERT_TRUE(iterated_min_max(src.view(), out.view(), {10, 10, 890, 790}, 3, false, true, nullptr));
    results.push_back(out.pixels());
  }
  set_worker_count(0);
  EXPECT_EQ(results[0], results[1]);
}

}  // namespace
}  // namespace photodoc::fast
