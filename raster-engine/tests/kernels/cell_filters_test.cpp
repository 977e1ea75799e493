/*
 * Checks the filters that cut a rect into cells: crystallize, pointillize and hexagonal pixelate.
 * They rest on jittered seeds from voronoi_cells, a nearest-seed lookup and a mean over a square,
 * and these helpers are tested first, partly against an exhaustive search. The filters themselves
 * are then checked for flat input, equal results under different band budgets, seed handling, disc
 * shape, very thin rects and the limits of the cell size.
 */
#include "raster-engine/kernels/cell_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "platform/worker_pool.h"
#include "raster-engine/tests/kernel_table_runs.h"

namespace photodoc::fast {
namespace {

using testing::busy;
using testing::Plane8T;

TEST(CellFilters, nearest_cell_equals_a_search_of_every_seed) {
  CellGrid grid;
  grid.cell = 7;
  grid.cols = 12;
  grid.rows = 9;
  // 80 / 7 and 60 / 7 round up to 12 columns and 9 rows, hence 108 seeds; cols and rows of the
  // grid must match this or the lookup would index the wrong seeds.
  ASSERT_EQ(voronoi_cells(80, 60, 3, &grid.seeds, 7, 0.8), 108u);
  // The fractional steps, starting half a pixel outside, probe points between pixel centres as
  // well as on the rim.
  for (double y = -0.5; y < 60; y += 0.75)
    for (double x = -0.5; x < 80; x += 0.6) {
      std::int32_t best = 0;
      double best_d = 1e300;
      for (std::size_t i = 0; i < grid.seeds.size(); ++i) {
        const double dx = x - grid.seeds[i].x, dy = y - grid.seeds[i].y, d = dx * dx + dy * dy;
        // The strict comparison keeps the first of equally near seeds, matching the tie rule
        // checked below.
        if (d < best_d) best = static_cast<std::int32_t>(i), best_d = d;
      }
      double d2 = -1;
      ASSERT_EQ(nearest_cell(grid, &d2, x, y), best) << x << "," << y;
      // Compared exactly, so the lookup has to form the squared distance with the same arithmetic
      // as this loop.
      EXPECT_EQ(d2, best_d);
    }
  // Two seeds equally far: the lower index wins.
  CellGrid tie;
  tie.cell = 10;
  tie.cols = 2;
  tie.rows = 1;
  tie.seeds = {{4, 4, 0}, {14, 4, 1}};
  // Both seeds are 5 away from (9, 4). The null pointer shows that the distance output is
  // optional.
  EXPECT_EQ(nearest_cell(tie, nullptr, 9, 4), 0);
}

TEST(CellFilters, cell_means_round_and_stay_inside_the_plane) {
  Plane8T p(4, 4);
  p.fill([](int y, int x) { return static_cast<std::uint8_t>(y * 4 + x); });
  // Side 2 around (1, 1): columns and rows 0..1 -> (0 + 1 + 4 + 5 + 2) / 4.
  EXPECT_EQ(cell_mean(p.view(), {0, 0, 4, 4}, 1, 1, 2), 3);
  // A square reaching past the plane keeps only the samples inside it.
  EXPECT_EQ(cell_mean(p.view(), {0, 0, 4, 4}, 3, 3, 3), (10 + 11 + 14 + 15 + 2) / 4);
  // A square wholly outside falls back to the nearest sample.
  EXPECT_EQ(cell_mean(p.view(), {0, 0, 4, 4}, 40, -9, 2), 3);
}

// Gives the three filters one signature, with cell size, seed and background fixed, so a test can
// loop over them.
struct CellRun {
  const char* name;
  std::function<bool(const View8&, const View8&, const IRect&, std::string*)> call;
};

const CellRun kRuns[] = {
    {"crystallize", [](const View8& s, const View8& d, const IRect& r, std::string* e) { return crystallize_u8(s, d, r, 9, 1, e); }},
    {"pointillize", [](const View8& s, const View8& d, const IRect& r, std::string* e) { return pointillize_u8(s, d, r, 9, 1, 40, e); }},
    {"hexagonal", [](const View8& s, const View8& d, const IRect& r, std::string* e) { return hexagonal_pixelate_u8(s, d, r, 9, e); }},
};

TEST(CellFilters, constant_planes_stay_constant_and_bands_do_not_matter) {
  Plane8T flat(30, 40, 77), out(30, 40);
  // Pointillize is left out because it paints its background of 40 between the discs, so a flat 77
  // would not survive.
  for (const CellRun& run : {kRuns[0], kRuns[2]}) {
    ASSERT_TRUE(run.call(flat.view(), out.view(), {0, 0, 30, 40}, nullptr)) << run.name;
    EXPECT_EQ(out.pixels(), flat.pixels()) << run.name;
  }
  Plane8T src = busy(600, 420, 11);
  for (const CellRun& run : kRuns) {
    Plane8T one(600, 420), many(600, 420);
    // The budget is global state, so it is set before each run and put back to 0 before the
    // comparison.
    platform::set_band_budget(1);
    ASSERT_TRUE(run.call(src.view(), one.view(), {0, 0, 600, 420}, nullptr));
    platform::set_band_budget(16);
    ASSERT_TRUE(run.call(src.view(), many.view(), {0, 0, 600, 420}, nullptr));
    platform::set_band_budget(0);
    EXPECT_EQ(one.pixels(), many.pixels()) << run.name;
  }
}

TEST(CellFilters, crystallize_paints_each_cell_one_value_and_seeds_below_one_act_as_one) {
  Plane8T src = busy(50, 60, 11), a(50, 60), b(50, 60), c(50, 60);
  ASSERT_TRUE(crystallize_u8(src.view(), a.view(), {0, 0, 50, 60}, 12, 0, nullptr));
  ASSERT_TRUE(crystallize_u8(src.view(), b.view(), {0, 0, 50, 60}, 12, 1, nullptr));
  ASSERT_TRUE(crystallize_u8(src.view(), c.view(), {0, 0, 50, 60}, 12, 2, nullptr));
  EXPECT_EQ(a.pixels(), b.pixels());
  EXPECT_NE(a.pixels(), c.pixels());
  const std::vector<std::uint8_t> values = a.pixels();
  // Five rows and five columns of 12-pixel cells cover 50 x 60, within the bound of 30. It is an
  // upper bound because two cells may share a grey value.
  EXPECT_LE(std::set<std::uint8_t>(values.begin(), values.end()).size(), 5u * 6u);
  // A rect smaller than one cell is one seed and one value.
  Plane8T small(5, 5);
  ASSERT_TRUE(crystallize_u8(src.view(), small.view(), {10, 10, 15, 15}, 20, 4, nullptr));
  EXPECT_EQ(std::set<std::uint8_t>(small.samples.begin(), small.samples.begin() + 5).size(), 1u);
  EXPECT_EQ(small.pixels(), std::vector<std::uint8_t>(25, small.at(0, 0)));
}

TEST(CellFilters, pointillize_discs_fade_into_the_background) {
  // One cell: its seed sits near the centre of a 30 x 30 rect.
  Plane8T src(30, 30, 200), out(30, 30);
  ASSERT_TRUE(pointillize_u8(src.view(), out.view(), {0, 0, 30, 30}, 30, 5, 10, nullptr));
  CellGrid grid;
  // Rebuilds the seed the filter used, so extent, random seed and cell size have to repeat the
  // call above, and the 0.5 has to equal the filter's own jitter.
  voronoi_cells(30, 30, 5, &grid.seeds, 30, 0.5);
  const VoronoiSeed s = grid.seeds[0];
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      const double d = std::hypot(x - s.x, y - s.y);
      // The disc radius is half the cell, 15. Coverage is full up to 14.5, gone from 15.5, and
      // strictly between the two greys in that one-pixel ramp.
      if (d <= 14.5) {
        EXPECT_EQ(out.at(y, x), 200) << y << "," << x;
      } else if (d >= 15.5) {
        EXPECT_EQ(out.at(y, x), 10) << y << "," << x;
      } else {
        EXPECT_TRUE(out.at(y, x) > 10 && out.at(y, x) < 200) << y << "," << x;
      }
    }
}

TEST(CellFilters, hexagonal_pixelate_covers_thin_rects) {
  Plane8T src = busy(1, 50, 11), out(1, 50);
  ASSERT_TRUE(hexagonal_pixelate_u8(src.view(), out.view(), {0, 0, 1, 50}, 3, nullptr));
  Plane8T tall = busy(40, 1, 11), tall_out(40, 1);
  // A cell of 300 dwarfs the 40 x 1 strip, so the whole strip takes a single value.
  ASSERT_TRUE(hexagonal_pixelate_u8(tall.view(), tall_out.view(), {0, 0, 40, 1}, 300, nullptr));
  EXPECT_EQ(tall_out.pixels(), std::vector<std::uint8_t>(40, tall_out.at(0, 0)));
}

TEST(CellFilters, cell_sizes_outside_three_to_three_hundred_fail) {
  Plane8T src(8, 8), out(8, 8, 5);
  struct Case {
    double cell;
    bool ok;
  } cases[] = {{2.9, false}, {3, true}, {300, true}, {301, false}, {NAN, false}};
  const char* names[] = {"Crystallize", "Pointillize", "Hexagonal Pixelate"};
  for (const Case& c : cases) {
    // k selects the filter and its name in the message; the wording is otherwise identical.
    for (int k = 0; k < 3; ++k) {
      std::string error;
      bool ok = false;
      if (k == 0) ok = crystallize_u8(src.view(), out.view(), {0, 0, 8, 8}, c.cell, 1, &error);
      if (k == 1) ok = pointillize_u8(src.view(), out.view(), {0, 0, 8, 8}, c.cell, 1, 255, &error);
      if (k == 2) ok = hexagonal_pixelate_u8(src.view(), out.view(), {0, 0, 8, 8}, c.cell, &error);
      EXPECT_EQ(ok, c.ok) << names[k] << " " << c.cell;
      if (!c.ok) {
        EXPECT_EQ(error, std::string("the ") + names[k] + " cell size must be 3…300");
      }
    }
  }
}

}  // namespace
}  // namespace photodoc::fast
