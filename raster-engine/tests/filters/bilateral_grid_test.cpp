/*
 * Checks an edge-preserving smoother that averages pixels in a coarse three-dimensional grid: two
 * axes follow position in the plane, the third follows the value of a separate edge plane.
 * bilateral_grid_build sizes and fills the grid, bilateral_grid_blur smooths it in place, and
 * bilateral_grid_slice reads results back for the pixels of a plane, so the calls need that order.
 * The tests inspect these steps through the public fields of the grid, and use bilateral_filter to
 * judge finished planes. Options are written as sigmaSpace, sigmaRange, cellsPerSigma and a thread
 * count.
 */
#include "raster-engine/filters/bilateral_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "raster-engine/tests/float_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::FloatPlane;

// The step of 0.8 falls between columns w / 2 - 1 and w / 2. The sine adds at most 0.05 either
// way, so the two sides stay far apart in value.
FloatPlane ramp_with_step(int w, int h) {
  FloatPlane p(w, h);
  p.fill([w](int y, int x) { return (x < w / 2 ? 0.1f : 0.9f) + 0.05f * std::sin(0.05f * x + 0.07f * y); });
  return p;
}

TEST(BilateralGrid, cell_sizes_pads_and_extents_follow_the_sigmas) {
  FloatPlane p(1000, 800);
  p.fill([](int y, int x) { return (x + y) % 2 == 0 ? 0.0f : 1.0f; });
  BilateralGrid g;
  // The trailing zeros leave the range to be measured from the edge plane, here 0 to 1. The last
  // pixel of a row falls in cell 999 / 16 = 62, so 63 cells plus a pad of 4 at both ends give 71.
  // Likewise 49 + 1 + 8 = 58 rows and 10 + 1 + 8 = 19 layers, and 71 * 58 * 19 = 78242.
  ASSERT_TRUE(bilateral_grid_build(p.view(), p.view(), {16, 0.1, 1, 0}, g, nullptr, 0, 0));
  EXPECT_EQ(g.spaceCell, 16);
  EXPECT_DOUBLE_EQ(g.rangeCell, 0.1);
  EXPECT_EQ(g.padSpace, 4);
  EXPECT_EQ(g.padRange, 4);
  EXPECT_EQ(g.nx, 71);
  EXPECT_EQ(g.ny, 58);
  EXPECT_EQ(g.nz, 19);
  EXPECT_EQ(g.values.size(), 78242u);
  EXPECT_EQ(g.edgeMin, 0);
  EXPECT_EQ(g.edgeMax, 1);

  // A sigma of half a cell gives the smallest kernel: radius 1, pad 2.
  FloatPlane small(40, 30, 0.5f);
  ASSERT_TRUE(bilateral_grid_build(small.view(), small.view(), {0.25, 0.05, 2, 0}, g, nullptr, 0, 0));
  // 0.25 / 2 would be a cell of 0.125 pixels, yet 0.5 is expected: the space cell has a lower
  // bound, while the range cell below is the plain 0.05 / 2.
  EXPECT_EQ(g.spaceCell, 0.5);
  EXPECT_EQ(g.padSpace, 2);
  // A constant edge plane has no span: one occupied cell across the range.
  EXPECT_EQ(g.nz, 2 * g.padRange + 1);
  EXPECT_EQ(g.rangeCell, 0.025);
}

TEST(BilateralGrid, blurring_an_impulse_spreads_the_seven_tap_kernel_on_every_axis) {
  FloatPlane p(1000, 800);
  BilateralGrid g;
  // The range 0 to 1 is passed explicitly to get 19 layers. A constant edge plane measured by
  // itself gives 2 * 4 + 1 = 9, and the impulse at z = 9 would lie outside such a grid.
  ASSERT_TRUE(bilateral_grid_build(p.view(), p.view(), {16, 0.1, 1, 0}, g, nullptr, 0, 1));
  std::fill(g.values.begin(), g.values.end(), 0.0f);
  const std::int64_t x = 30, y = 20, z = 9;
  auto at = [&](std::int64_t cx, std::int64_t cy, std::int64_t cz) {
    return g.values[static_cast<std::size_t>(cx + g.nx * (cy + g.ny * cz))];
  };
  g.values[static_cast<std::size_t>(x + g.nx * (y + g.ny * z))] = 1;
  bilateral_grid_blur(g, {16, 0.1, 1, 0}, 0);
  // Half of a symmetric kernel: 0.4886 + 2 * (0.2308 + 0.0243 + 0.0006) = 1. Tap 1 over tap 0 is
  // 0.472, about exp(-0.75), so the variance is 2/3 of a squared cell, narrower than the sigma of
  // one cell.
  const double expected[] = {0.4886, 0.2308, 0.0243, 0.0006};
  for (int i = 0; i <= 3; ++i) {
    // The blur is separable, so a cell displaced along one axis still carries the centre tap of
    // the other two.
    const double centre = expected[0] * expected[0];
    EXPECT_NEAR(at(x + i, y, z), expected[i] * centre, 2e-4) << i;
    EXPECT_NEAR(at(x, y - i, z), expected[i] * centre, 2e-4) << i;
    EXPECT_NEAR(at(x, y, z + i), expected[i] * centre, 2e-4) << i;
  }
  EXPECT_EQ(at(x + 4, y, z), 0.0f);
}

TEST(BilateralGrid, a_constant_plane_comes_back_unchanged) {
  FloatPlane flat(64, 48, 0.625f), out(64, 48);
  ASSERT_TRUE(bilateral_filter(flat.view(), flat.view(), {5, 0.1, 2, 0}, out.view(), nullptr));
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_NEAR(out.at(y, x), 0.625f, 1e-6);
}

TEST(BilateralGrid, edges_stay_sharp_and_a_given_range_clamps_edge_values) {
  FloatPlane p = ramp_with_step(80, 40), out(80, 40);
  ASSERT_TRUE(bilateral_filter(p.view(), p.view(), {6, 0.05, 2, 0}, out.view(), nullptr));
  // Both columns lie within 2 pixels of the step at x = 40. A plain blur with a sigma of 6 would
  // move them by about 0.3, but the step is 16 range sigmas high.
  EXPECT_LT(std::abs(out.at(20, 38) - p.at(20, 38)), 0.05f);
  EXPECT_LT(std::abs(out.at(20, 41) - p.at(20, 41)), 0.05f);

  // With the range 0.2..0.8 an edge of 0.95 slices like one of 0.8.
  FloatPlane edge(80, 40, 0.5f), high = edge;
  edge.at(10, 10) = 0.95f;
  high.at(10, 10) = 0.8f;
  BilateralGrid a, b;
  ASSERT_TRUE(bilateral_grid_build(p.view(), edge.view(), {6, 0.05, 2, 0}, a, nullptr, 0.2, 0.8));
  ASSERT_TRUE(bilateral_grid_build(p.view(), high.view(), {6, 0.05, 2, 0}, b, nullptr, 0.2, 0.8));
  EXPECT_EQ(a.edgeMin, 0.2);
  EXPECT_EQ(a.edgeMax, 0.8);
  EXPECT_EQ(a.values, b.values);
}

TEST(BilateralGrid, any_thread_count_gives_the_same_floats) {
  FloatPlane p = ramp_with_step(500, 300), one(500, 300), many(500, 300);
  ASSERT_TRUE(bilateral_filter(p.view(), p.view(), {7, 0.1, 2, 1}, one.view(), nullptr));
  ASSERT_TRUE(bilateral_filter(p.view(), p.view(), {7, 0.1, 2, 16}, many.view(), nullptr));
  // Float sums depend on how they are grouped, so exact equality requires that the split between
  // threads leaves the grouping alone.
  EXPECT_EQ(one.samples, many.samples);
}

TEST(BilateralGrid, refusals_leave_grids_and_destinations_untouched) {
  FloatPlane p(10, 10, 0.5f), other(9, 10), out(10, 10, 7);
  BilateralGrid g;
  std::string error;
  struct Case {
    BilateralOptions options;
    const char* expected;
  } cases[] = {{{0, 0.1, 1, 0}, "bilateral_grid_build: sigmaSpace and sigmaRange must be > 0"},
               {{1, NAN, 1, 0}, "bilateral_grid_build: sigmaSpace and sigmaRange must be > 0"},
               {{1, 0.1, 0, 0}, "bilateral_grid_build: cellsPerSigma must be > 0"}};
  // NaN is refused along with 0, although comparing NaN with 0 is false either way round.
  for (const Case& c : cases) {
    EXPECT_FALSE(bilateral_grid_build(p.view(), p.view(), c.options, g, &error, 0, 0));
    EXPECT_EQ(error, c.expected);
  }
  EXPECT_FALSE(bilateral_grid_build(PlaneF{}, p.view(), {1, 0.1, 1, 0}, g, &error, 0, 0));
  EXPECT_EQ(error, "bilateral_grid_build: invalid input or edge plane");
  EXPECT_FALSE(bilateral_grid_build(p.view(), other.view(), {1, 0.1, 1, 0}, g, &error, 0, 0));
  EXPECT_EQ(error, "bilateral_grid_build: input and edge must have the same size");

  // 2007 x 2007 cells across the plane and 17 along the range: 68.5 million.
  FloatPlane big(1000, 1000);
  // The cell is 0.5 pixels, so a side takes 999 / 0.5 + 1 + 8 = 2007 cells; the explicit range
  // takes 8 / 1 + 1 + 8 = 17.
  EXPECT_FALSE(bilateral_grid_build(big.view(), big.view(), {0.5, 1, 1, 0}, g, &error, 0, 8));
  EXPECT_EQ(error,
            "bilateral_grid_build: the grid would need more than 64M cells — raise sigmaSpace / sigmaRange or lower "
            "cellsPerSigma");
  // No build has succeeded on g so far, so its emptiness covers the earlier refusals too.
  EXPECT_TRUE(g.values.empty());

  // Blurring the still empty grid has to return quietly, whereas slicing it reports an error.
  bilateral_grid_blur(g, {1, 0.1, 1, 0}, 0);
  EXPECT_FALSE(bilateral_grid_slice(g, p.view(), p.view(), out.view(), 0, &error));
  EXPECT_EQ(error, "bilateral_grid_slice: empty grid");
  ASSERT_TRUE(bilateral_grid_build(p.view(), p.view(), {2, 0.1, 1, 0}, g, nullptr, 0, 0));
  EXPECT_FALSE(bilateral_grid_slice(g, p.view(), other.view(), out.view(), 0, &error));
  EXPECT_EQ(error, "bilateral_grid_slice: invalid input or edge plane");
  EXPECT_FALSE(bilateral_grid_slice(g, p.view(), p.view(), other.view(), 0, &error));
  EXPECT_EQ(error, "bilateral_grid_slice: destination must have the input's size");
  EXPECT_EQ(out.at(5, 5), 7.0f);
}

TEST(BilateralGrid, a_plane_larger_than_the_grid_was_built_for_is_refused) {
  // Slicing reads the cells around every pixel: a plane reaching past the
  // grid would read outside it.
  FloatPlane small(20, 20, 0.5f), large(200, 200, 0.5f), out(200, 200, 3);
  BilateralGrid g;
  // With cells of 2 pixels this grid is 9 + 1 + 8 = 18 cells wide, while pixel 199 of the large
  // plane would need cell 99.
  ASSERT_TRUE(bilateral_grid_build(small.view(), small.view(), {2, 0.1, 1, 0}, g, nullptr, 0, 0));
  std::string error;
  EXPECT_FALSE(bilateral_grid_slice(g, large.view(), large.view(), out.view(), 0, &error));
  EXPECT_EQ(error, "bilateral_grid_slice: invalid input or edge plane");
  EXPECT_EQ(out.at(150, 150), 3.0f);
}

}  // namespace
}  // namespace photodoc::fast
