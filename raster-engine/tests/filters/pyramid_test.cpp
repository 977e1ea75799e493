/*
 * Builds pyramids from small synthetic planes and checks sizes, filter weights and error texts.
 * Planes go down through pyramid_down, gaussian_pyramid or laplacian_pyramid and come back up
 * through pyramid_up or collapse_pyramid, so a round trip can be compared with its source. Several
 * tests refill one Pyramid, which makes the order of their calls matter.
 */
#include "raster-engine/filters/pyramid.h"

#include <gtest/gtest.h>

#include <cmath>

#include "raster-engine/tests/float_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::FloatPlane;

// A pattern from 0 to 22 / 23 with a hard jump of 0.5 right of column 20. The fill callback takes
// y first, then x.
FloatPlane picture(int w, int h) {
  FloatPlane p(w, h);
  p.fill([](int y, int x) { return (x * 13 + y * 7) % 23 / 23.0f + (x > 20 ? 0.5f : 0.0f) + 0.1f * std::sin(0.3f * y); });
  return p;
}

TEST(Pyramid, level_counts_stop_when_a_side_reaches_the_minimum) {
  // A side at or under the minimum ends the count: 100, 50, 25, 13, 7, 4 makes six levels, while 5
  // x 3 stops at once. A minimum of 0 acts as 1.
  struct Case {
    int w, h, minimum, levels;
  } cases[] = {{100, 100, 4, 6}, {0, 100, 4, 0}, {100, -1, 4, 0}, {1, 1, 4, 1},  {5, 3, 4, 1},
               {5, 5, 4, 2},     {100, 100, 0, 8}, {1, 1000, 0, 1}, {1 << 30, 1 << 30, 1, 31}};
  for (const Case& c : cases)
    EXPECT_EQ(pyramid_level_count(c.w, c.h, c.minimum), c.levels) << c.w << "x" << c.h << " min " << c.minimum;
}

TEST(Pyramid, levels_halve_rounding_up_and_stop_at_the_available_depth) {
  FloatPlane p = picture(100, 100);
  Pyramid pyr;
  ASSERT_TRUE(gaussian_pyramid(p.view(), 10, pyr, 0, nullptr));
  EXPECT_EQ(pyr.widths, (std::vector<std::int32_t>{100, 50, 25, 13, 7, 4}));
  EXPECT_EQ(pyr.heights, pyr.widths);
  for (std::size_t k = 0; k < pyr.levels.size(); ++k)
    EXPECT_EQ(pyr.levels[k].size(), static_cast<std::size_t>(pyr.widths[k] * pyr.heights[k]));
  // pyr still holds six levels here, so a size of two shows that a build replaces the old ones.
  ASSERT_TRUE(gaussian_pyramid(p.view(), 2, pyr, 0, nullptr));
  EXPECT_EQ(pyr.levels.size(), 2u);
  FloatPlane tiny(5, 3, 1);
  ASSERT_TRUE(gaussian_pyramid(tiny.view(), 4, pyr, 0, nullptr));
  EXPECT_EQ(pyr.levels.size(), 1u);
}

TEST(Pyramid, a_constant_plane_stays_constant_through_every_step) {
  // 0.25 and binomial weights in sixteenths are exact in binary, so the test can ask for equality.
  FloatPlane flat(37, 22, 0.25f);
  Pyramid g, l;
  ASSERT_TRUE(gaussian_pyramid(flat.view(), 9, g, 0, nullptr));
  for (const auto& level : g.levels)
    for (float v : level) ASSERT_EQ(v, 0.25f);
  ASSERT_TRUE(laplacian_pyramid(flat.view(), 9, l, 0, nullptr));
  for (std::size_t k = 0; k + 1 < l.levels.size(); ++k)
    for (float v : l.levels[k]) ASSERT_EQ(v, 0.0f);
  FloatPlane out(37, 22);
  ASSERT_TRUE(collapse_pyramid(l, out.view(), 0, nullptr));
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 37; ++x) ASSERT_EQ(out.at(y, x), 0.25f);
}

TEST(Pyramid, collapsing_a_laplacian_pyramid_gives_the_plane_back) {
  // Odd sides do not simply double back: 61 reduces to 31, and 31 must expand to 61, not 62.
  for (auto [w, h] : {std::pair{120, 90}, std::pair{61, 33}, std::pair{9, 200}}) {
    FloatPlane p = picture(w, h), out(w, h);
    Pyramid l;
    ASSERT_TRUE(laplacian_pyramid(p.view(), 8, l, 0, nullptr));
    ASSERT_TRUE(collapse_pyramid(l, out.view(), 3, nullptr));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_NEAR(out.at(y, x), p.at(y, x), 2e-6) << w << "x" << h << " " << y << "," << x;
  }
}

TEST(Pyramid, steps_match_the_binomial_kernel_and_any_thread_count) {
  // A single bright sample in the middle of a 9 x 9 plane reduces to the
  // kernel's centre weights and expands to its zero-stuffed interpolation.
  FloatPlane spike(9, 9), down(5, 5), up(9, 9);
  spike.at(4, 4) = 1;
  // Sample (2, 2) sits on source (4, 4) and takes 6/16 both ways. Sample (1, 2) sits two rows off
  // and takes 1/16 there; (0, 0) is out of reach.
  ASSERT_TRUE(pyramid_down(spike.view(), down.view(), 0, nullptr));
  EXPECT_FLOAT_EQ(down.at(2, 2), 0.375f * 0.375f);
  EXPECT_FLOAT_EQ(down.at(1, 2), 0.0625f * 0.375f);
  EXPECT_FLOAT_EQ(down.at(0, 0), 0.0f);
  FloatPlane dot(5, 5);
  dot.at(2, 2) = 1;
  // Going up, even positions weigh neighbours 1/8, 6/8, 1/8 and odd ones 1/2, 1/2, so row 2 gets
  // 0.125 of the dot and row 3 gets 0.5.
  ASSERT_TRUE(pyramid_up(dot.view(), up.view(), 0, nullptr));
  EXPECT_FLOAT_EQ(up.at(4, 4), 0.75f * 0.75f);
  EXPECT_FLOAT_EQ(up.at(3, 4), 0.5f * 0.75f);
  EXPECT_FLOAT_EQ(up.at(2, 4), 0.125f * 0.75f);

  FloatPlane p = picture(400, 333);
  Pyramid one, many;
  ASSERT_TRUE(laplacian_pyramid(p.view(), 6, one, 1, nullptr));
  ASSERT_TRUE(laplacian_pyramid(p.view(), 6, many, 16, nullptr));
  EXPECT_EQ(one.levels, many.levels);
}

TEST(Pyramid, expansion_sizes_and_refusals) {
  // A side of 3 may grow to 5 or 6, since both reduce to 3, but 7 reduces to 4.
  FloatPlane three(3, 3, 1), six(6, 6), five(5, 5), seven(7, 7);
  EXPECT_TRUE(pyramid_up(three.view(), six.view(), 0, nullptr));
  EXPECT_TRUE(pyramid_up(three.view(), five.view(), 0, nullptr));
  std::string error;
  EXPECT_FALSE(pyramid_up(three.view(), seven.view(), 0, &error));
  EXPECT_EQ(error, "pyramid_up: the destination size must reduce to the source size");
  EXPECT_FALSE(pyramid_up(PlaneF{}, six.view(), 0, &error));
  EXPECT_EQ(error, "pyramid_up: invalid source plane");
  EXPECT_FALSE(pyramid_up(three.view(), PlaneF{}, 0, &error));
  EXPECT_EQ(error, "pyramid_up: invalid destination plane");
  EXPECT_FALSE(pyramid_down(PlaneF{}, three.view(), 0, &error));
  EXPECT_EQ(error, "pyramid_down: invalid source plane");
  EXPECT_FALSE(pyramid_down(six.view(), five.view(), 0, &error));
  EXPECT_EQ(error, "pyramid_down: destination must be ((w+1)/2) x ((h+1)/2)");

  Pyramid pyr;
  EXPECT_FALSE(gaussian_pyramid(PlaneF{}, 3, pyr, 0, &error));
  EXPECT_EQ(error, "gaussian_pyramid: invalid source plane");
  EXPECT_FALSE(gaussian_pyramid(six.view(), 0, pyr, 0, &error));
  EXPECT_EQ(error, "gaussian_pyramid: levels must be >= 1");
  EXPECT_FALSE(collapse_pyramid(pyr, six.view(), 0, &error));
  EXPECT_EQ(error, "collapse_pyramid: empty pyramid");
  ASSERT_TRUE(laplacian_pyramid(seven.view(), 3, pyr, 0, nullptr));
  EXPECT_FALSE(collapse_pyramid(pyr, six.view(), 0, &error));
  EXPECT_EQ(error, "collapse_pyramid: destination must have level 0's size");
  // Level 1 is 4 x 4 and now has 15 values. This damages pyr, so it must follow the size check
  // above.
  pyr.levels[1].pop_back();
  EXPECT_FALSE(collapse_pyramid(pyr, seven.view(), 0, &error));
  EXPECT_EQ(error, "collapse_pyramid: a level's buffer does not match its size");
}

}  // namespace
}  // namespace photodoc::fast
