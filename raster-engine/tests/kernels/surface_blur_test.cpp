/*
 * Pins the surface blur on its two roads: radii up to 15 sum every tap directly and must match a
 * scalar reference bit for bit, while larger radii go through a grid and are allowed to be one
 * level off. Most tests therefore use radii on both sides of the 15/16 boundary. The remaining
 * checks cover the halo, edge keeping, reading beyond the rect, refused arguments and independence
 * from the worker count, which is shared state and is set back to 0 after use.
 */
#include "raster-engine/filters/surface_blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster-engine/kernels/box_blur.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

// The left half varies around 40 and the right half around 200 by at most 4 levels, so a threshold
// can be chosen that lies well above the grain and well below the step of 160.
Plane8T step_with_grain(int rows, int cols) {
  Plane8T p(rows, cols);
  p.fill([cols](int y, int x) {
    return static_cast<std::uint8_t>((x < cols / 2 ? 40 : 200) + (testing::busy_sample(y, x, 8) % 9) - 4);
  });
  return p;
}

// Up to 15 the halo equals the radius; from 16 on it is 1.5 * radius + 1, so 16 gives 25 and 60
// gives 91. Radii are clamped to 1…100 first: 500 counts as 100 and gives 151, -3 counts as 1.
TEST(SurfaceBlur, halos_follow_the_direct_and_grid_roads) {
  struct Case {
    int radius, halo;
  } cases[] = {{10, 10}, {15, 15}, {16, 25}, {60, 91}, {500, 151}, {-3, 1}};
  for (const Case& c : cases) EXPECT_EQ(surface_blur_halo(c.radius), c.halo) << c.radius;
}

// The direct road as written: single-precision weights and sums, taps row
// by row, each weight the product of its two table entries.
std::vector<std::uint8_t> direct_sums(const Plane8T& src, const IRect& rect, int r, int threshold) {
  const int side = 2 * r + 1;
  std::vector<float> spatial(static_cast<std::size_t>(side * side)), range(511);
  // The spatial sigma is half the radius. The divisor is the square root of 6, so l is threshold²
  // / 6; a threshold of 15 gives 37.5.
  const double sigma = r * 0.5, l = (threshold / 2.449489742783178) * (threshold / 2.449489742783178);
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      spatial[static_cast<std::size_t>((dy + r) * side + dx + r)] =
          static_cast<float>(std::exp(-(dy * dy + dx * dx) * 0.5 / (sigma * sigma)));
  // Differences run from -255 to 255, so the table has 511 entries and an offset of 255 puts a
  // difference of 0 in the middle, with weight 1.
  for (int k = 0; k < 511; ++k)
    range[static_cast<std::size_t>(k)] = static_cast<float>(std::exp(-0.5 * (k - 255) * (k - 255) / l));
  std::vector<std::uint8_t> out;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      const int c = src.at(y, x);
      // These must stay float and be added in tap order. Double sums or another order round
      // differently and would no longer match the kernel exactly.
      float num = 0, den = 0;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          const int v = src.at(std::clamp(y + dy, 0, src.rows - 1), std::clamp(x + dx, 0, src.cols - 1));
          const float w = spatial[static_cast<std::size_t>((dy + r) * side + dx + r)] *
                          range[static_cast<std::size_t>(v - c + 255)];
          num += w * static_cast<float>(v);
          den += w;
        }
      // Only the division and the rounding are done in double. The centre tap has weight 1 * 1, so
      // den is positive for the radii used here.
      const double q = std::floor(static_cast<double>(num) / static_cast<double>(den) + 0.5);
      out.push_back(den > 0 ? static_cast<std::uint8_t>(std::clamp(q, 0.0, 255.0)) : static_cast<std::uint8_t>(c));
    }
  return out;
}

// Widths that are not multiples of the sixteen samples the vector road
// takes at a time, so both the blocks and the tail are compared; enough
// samples that a changed order of the float sums moves some across a
// rounding boundary.
TEST(SurfaceBlur, the_direct_road_gives_exactly_the_single_precision_sums) {
  // The rects are 133, 125, 117 and 133 samples wide, leaving tails of 5, 13, 5 and 5 after the
  // blocks of sixteen. Some touch the plane's borders, where taps repeat the edge sample, and
  // radius 15 is the last one on the direct road.
  Plane8T src(96, 133);
  src.fill([](int y, int x) { return testing::busy_sample(y, x, 5); });
  struct Case {
    int radius, threshold;
    IRect rect;
  } cases[] = {
      {1, 2, {0, 0, 96, 133}}, {4, 40, {3, 5, 90, 130}}, {9, 255, {0, 7, 96, 124}}, {15, 60, {10, 0, 86, 133}}};
  for (const Case& c : cases) {
    Plane8T out(c.rect.height(), c.rect.width());
    ASSERT_TRUE(surface_blur_u8(src.view(), out.view(), c.rect, c.radius, c.threshold, nullptr));
    EXPECT_EQ(out.pixels(), direct_sums(src, c.rect, c.radius, c.threshold)) << "radius " << c.radius;
  }
}

TEST(SurfaceBlur, steps_far_beyond_the_threshold_stay_untouched_on_both_roads) {
  // Threshold 15: the range weight of a 255 step is exp(-0.5 * 255² / 37.5),
  // 0 in single precision, so neither side leaks into the other.
  Plane8T step(40, 60);
  step.fill([](int, int x) { return static_cast<std::uint8_t>(x < 30 ? 0 : 255); });
  for (int radius : {1, 15}) {
    Plane8T out(40, 60);
    ASSERT_TRUE(surface_blur_u8(step.view(), out.view(), {0, 0, 40, 60}, radius, 15, nullptr));
    EXPECT_EQ(out.pixels(), step.pixels()) << radius;
  }
  Plane8T out(40, 60);
  // Radius 16 is the first on the grid road, whose interpolation may move a sample by one level,
  // so exact equality is not demanded.
  ASSERT_TRUE(surface_blur_u8(step.view(), out.view(), {0, 0, 40, 60}, 16, 15, nullptr));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_NEAR(out.at(y, x), step.at(y, x), 1) << y << "," << x;
}

// Columns 38 to 42 are left out of the first check because samples right beside the step may be
// pulled further than the tolerance of 2.
TEST(SurfaceBlur, grain_is_smoothed_while_the_step_is_kept) {
  Plane8T src = step_with_grain(60, 80);
  for (int radius : {4, 15, 16, 40}) {
    Plane8T out(60, 80);
    ASSERT_TRUE(surface_blur_u8(src.view(), out.view(), {0, 0, 60, 80}, radius, 20, nullptr));
    // Away from the step every sample lands within 2 levels of its side's level.
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x)
        if (std::abs(x - 40) > 2) {
          ASSERT_NEAR(out.at(y, x), x < 40 ? 40 : 200, 2) << radius << ": " << y << "," << x;
        }
  }
  // A threshold as wide as the range blurs across the step.
  Plane8T wide(60, 80);
  ASSERT_TRUE(surface_blur_u8(src.view(), wide.view(), {0, 0, 60, 80}, 6, 255, nullptr));
  // Column 39 is the last dark one and column 40 the first bright one. With threshold 255 each
  // must move roughly 20 levels or more towards the other side.
  EXPECT_GT(wide.at(30, 39), 60);
  EXPECT_LT(wide.at(30, 40), 180);
}

TEST(SurfaceBlur, constant_planes_and_inner_rects_behave_on_both_roads) {
  Plane8T flat(50, 50, 173);
  for (int radius : {3, 15, 16, 100}) {
    Plane8T out(50, 50);
    ASSERT_TRUE(surface_blur_u8(flat.view(), out.view(), {0, 0, 50, 50}, radius, 30, nullptr));
    EXPECT_EQ(out.pixels(), flat.pixels()) << radius;
  }
  // A rect inside the plane reads its neighbours beyond the rect.
  Plane8T src = step_with_grain(70, 70), whole(70, 70), part(20, 25);
  // With radius 20 the halo is 31, more than the 30 rows above the rect and the 20 columns to its
  // left, so this case also covers a halo clipped by the plane.
  for (int radius : {5, 20}) {
    ASSERT_TRUE(surface_blur_u8(src.view(), whole.view(), {0, 0, 70, 70}, radius, 25, nullptr));
    ASSERT_TRUE(surface_blur_u8(src.view(), part.view(), {30, 20, 50, 45}, radius, 25, nullptr));
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 25; ++x) {
        // The direct road depends only on the samples around each pixel, so part and whole agree
        // exactly; the grid road gets the one-level tolerance.
        if (radius <= 15) {
          ASSERT_EQ(part.at(y, x), whole.at(y + 30, x + 20)) << y << "," << x;
        } else {
          ASSERT_NEAR(part.at(y, x), whole.at(y + 30, x + 20), 1) << y << "," << x;
        }
      }
  }
}

// One radius for each road, since they divide their work differently.
TEST(SurfaceBlur, one_and_sixteen_workers_give_the_same_bytes) {
  Plane8T src = step_with_grain(600, 420);
  for (int radius : {3, 24}) {
    Plane8T one(600, 420), many(600, 420);
    set_worker_count(1);
    ASSERT_TRUE(surface_blur_u8(src.view(), one.view(), {0, 0, 600, 420}, radius, 15, nullptr));
    set_worker_count(16);
    ASSERT_TRUE(surface_blur_u8(src.view(), many.view(), {0, 0, 600, 420}, radius, 15, nullptr));
    set_worker_count(0);
    EXPECT_EQ(one.pixels(), many.pixels()) << radius;
  }
}

// The values sit just outside each limit, and the destination must keep its 1s after every
// refusal.
TEST(SurfaceBlur, radius_and_threshold_outside_their_ranges_fail) {
  Plane8T src(5, 5), out(5, 5, 1);
  struct Case {
    int radius, threshold;
    const char* expected;
  } cases[] = {{0, 15, "the Surface Blur radius must be 1…100 px"},
               {101, 15, "the Surface Blur radius must be 1…100 px"},
               {5, 1, "the Surface Blur threshold must be 2…255 levels"},
               {5, 256, "the Surface Blur threshold must be 2…255 levels"}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(surface_blur_u8(src.view(), out.view(), {0, 0, 5, 5}, c.radius, c.threshold, &error));
    EXPECT_EQ(error, c.expected);
  }
  EXPECT_EQ(out.pixels(), std::vector<std::uint8_t>(25, 1));
}

}  // namespace
}  // namespace photodoc::fast
