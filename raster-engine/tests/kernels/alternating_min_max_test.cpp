/*
 * Checks greyscale dilation (flag true) and erosion (flag false) over an octagonal neighbourhood,
 * plus the one-dimensional line filters. A single white point reveals the shape of the
 * neighbourhood, and erosion is then tied to dilation through inversion, so the shape test vouches
 * for both directions. The last test covers degenerate sizes and radii. The destination plane
 * starts empty and is given its size by the call.
 */
#include "raster-engine/kernels/alternating_min_max.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

// The point sits at (12, 12) of a 25 x 25 plane, so even radius 8 with its one-pixel outer check
// ends at index 21 and never meets a border.
TEST(AlternatingMinMax, a_dilated_point_grows_into_the_octagon_of_its_radius) {
  struct Case {
    int radius, pixels, diagonal_reach;
  };
  // The counts are the full square less four triangular corners. Radius 4 gives 81 - 4 * 3 = 69
  // and radius 8 gives 289 - 4 * 10 = 249; radius 1 loses no corner.
  const Case cases[] = {{1, 9, 1}, {2, 21, 1}, {3, 45, 2}, {4, 69, 3}, {8, 249, 6}};
  for (const Case& c : cases) {
    Plane8 src = Plane8::allocate(25, 25, 0);
    src.row(12)[12] = 255;
    Plane8 dst;
    ASSERT_TRUE(alternating_min_max(src, c.radius, true, dst, nullptr));
    int count = 0;
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 25; ++x) count += dst.row(y)[x] == 255;
    EXPECT_EQ(count, c.pixels) << c.radius;
    EXPECT_EQ(dst.row(12)[12 + c.radius], 255) << c.radius;
    EXPECT_EQ(dst.row(12)[12 + c.radius + 1], 0) << c.radius;
    EXPECT_EQ(dst.row(12 - c.radius)[12], 255) << c.radius;
    // The cut corners shorten the diagonal: at radius 8 the offset (6, 6) is still white while (7,
    // 7) is not.
    EXPECT_EQ(dst.row(12 + c.diagonal_reach)[12 + c.diagonal_reach], 255) << c.radius;
    EXPECT_EQ(dst.row(12 + c.diagonal_reach + 1)[12 + c.diagonal_reach + 1], 0) << c.radius;
  }
}

TEST(AlternatingMinMax, erosion_is_the_dual_and_borders_do_not_erode) {
  Plane8 full = Plane8::allocate(9, 13, 255), dst;
  // Were samples beyond the edge taken as 0, a white plane would darken in a frame three pixels
  // wide.
  ASSERT_TRUE(alternating_min_max(full, 3, false, dst, nullptr));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ(dst.row(y)[x], 255);
  // Eroding a plane equals inverting the dilation of its inverse.
  Plane8 busy = Plane8::allocate(31, 27, 0), inverse = Plane8::allocate(31, 27, 0), grown;
  for (int y = 0; y < 31; ++y)
    for (int x = 0; x < 27; ++x) {
      busy.row(y)[x] = testing::busy_sample(y, x);
      inverse.row(y)[x] = static_cast<std::uint8_t>(255 - busy.row(y)[x]);
    }
  for (int radius : {1, 2, 6, 7}) {
    ASSERT_TRUE(alternating_min_max(busy, radius, false, dst, nullptr));
    ASSERT_TRUE(alternating_min_max(inverse, radius, true, grown, nullptr));
    for (int y = 0; y < 31; ++y)
      for (int x = 0; x < 27; ++x) ASSERT_EQ(dst.row(y)[x], 255 - grown.row(y)[x]) << radius;
  }
}

TEST(AlternatingMinMax, small_planes_zero_radius_and_empty_sources) {
  Plane8 one = Plane8::allocate(1, 1, 77), dst;
  // Radii 0 and 40 dilate, 1 and 5 erode; a lone sample is its own minimum and maximum even when
  // the radius dwarfs the plane.
  for (int radius : {0, 1, 5, 40}) {
    ASSERT_TRUE(alternating_min_max(one, radius, radius % 2 == 0, dst, nullptr));
    EXPECT_EQ(dst.row(0)[0], 77);
  }
  Plane8 busy = Plane8::allocate(5, 6, 0);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) busy.row(y)[x] = testing::busy_sample(y, x);
  // A negative radius behaves like zero and copies the source.
  ASSERT_TRUE(alternating_min_max(busy, -2, true, dst, nullptr));
  for (int y = 0; y < 5; ++y) EXPECT_TRUE(std::equal(busy.row(y), busy.row(y) + 6, dst.row(y)));
  std::string error;
  EXPECT_FALSE(alternating_min_max(Plane8{}, 2, true, dst, &error));
  EXPECT_EQ(error, "min/max: empty plane");
  std::vector<std::uint8_t> line = {0, 9, 0, 0, 4, 0, 0}, out(7);
  // Each output is the maximum of a sample and its direct neighbours, with the window cut off at
  // the ends: index 3 sees 0, 0, 4 and gives 4, while index 6 sees only two zeros.
  vhgw_line_max(line.data(), 7, 1, out.data());
  EXPECT_EQ(out, (std::vector<std::uint8_t>{9, 9, 9, 4, 4, 4, 0}));
  vhgw_line_min(line.data(), 7, 0, out.data());
  EXPECT_EQ(out, line);
}

}  // namespace
}  // namespace photodoc::fast
