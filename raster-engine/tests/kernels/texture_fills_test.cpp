/*
 * Exercises the texturizer and the cell-based fills: stained glass, mosaic tiles and patchwork.
 * Most runs go through run_table with named arguments, while helpers such as texture_height,
 * texture_shade, build_cell_grid and nearest_cell are called directly to give an independent
 * expectation. Many checks compare two runs that differ in a single argument, which shows what
 * that argument may and may not influence.
 */
#include "raster-engine/kernels/texture_fills.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/worker_pool.h"
#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/tests/kernel_table_runs.h"

namespace photodoc::fast {
namespace {

using filters::FilterArgs;
using testing::args_of;
using testing::busy;
using testing::Plane8T;
using testing::run_table;

TEST(Texturizer, relief_light_scale_and_invert) {
  const Plane8T src = busy(60, 70);
  EXPECT_EQ(run_table("texturizer", args_of({{"relief", 0}}), src).pixels(), src.pixels());
  for (int texture = 0; texture < 4; ++texture) {
    TexturizerOptions o;
    o.texture = texture;
    o.relief = 50;
    // The starting values lie outside the shade range on the wrong side, so the first sample
    // replaces both. Sampling at .5 offsets probes pixel centres.
    float lo = 10, hi = 0;
    for (float y = 0.5f; y < 80; y += 1)
      for (float x = 0.5f; x < 80; x += 1) {
        const float shade = texture_shade(o, x, y);
        lo = std::min(lo, shade);
        hi = std::max(hi, shade);
        const float h = texture_height(o, x, y);
        ASSERT_GE(h, 0.0f);
        ASSERT_LE(h, 1.0f);
      }
    // The limits are 1 - √0.5 and 2 - √0.5, the span of a light term from 0 to 1 shifted by the
    // same amount. The two looser checks after them make sure the relief really darkens and
    // brightens, since a constant shade of 1 would pass the limits alone.
    EXPECT_GE(lo, 0.29289323f) << texture;
    EXPECT_LE(hi, 1.2928933f) << texture;
    EXPECT_LT(lo, 0.9f) << texture;
    EXPECT_GT(hi, 1.05f) << texture;
    // Double scale, double pattern; out-of-range scales clamp.
    TexturizerOptions big = o, bigger = o;
    big.scaling = 200;
    bigger.scaling = 900;
    o.scaling = 100;
    // At 200 % the point (30, 46) must fall on the same spot of the pattern as (15, 23) at 100 %.
    // A scaling of 900 is clamped to 200, so it gives the same height.
    EXPECT_FLOAT_EQ(texture_height(big, 30, 46), texture_height(o, 15, 23)) << texture;
    EXPECT_FLOAT_EQ(texture_height(bigger, 30, 46), texture_height(big, 30, 46)) << texture;
    TexturizerOptions inverted = o;
    inverted.invert = true;
    EXPECT_FLOAT_EQ(texture_height(inverted, 12.5f, 7.5f), 1 - texture_height(o, 12.5f, 7.5f)) << texture;
  }
  // Light directions run from 0 to 7, and an index outside them takes the nearest end instead of
  // wrapping.
  EXPECT_EQ(texturizer_light(9), texturizer_light(7));
  EXPECT_EQ(texturizer_light(-3), texturizer_light(0));
  platform::set_band_budget(1);
  const auto one = run_table("texturizer", args_of({{"texture", 3}, {"relief", 20}}), src).pixels();
  platform::set_band_budget(16);
  const auto many = run_table("texturizer", args_of({{"texture", 3}, {"relief", 20}}), src).pixels();
  platform::set_band_budget(0);
  EXPECT_EQ(one, many);
}

TEST(CellTextures, plain_fills_grout_and_seeds) {
  const Plane8T src = busy(60, 70);
  // No lead and no light: every pixel takes its nearest point's colour.
  const FilterArgs plain = args_of({{"border", 0}, {"light_intensity", 0}, {"seed", 5}});
  const Plane8T glass = run_table("stained_glass", plain, src);
  CellGrid grid;
  std::vector<std::uint8_t> colours;
  Plane8T copy = src;
  // This grid has to be the one the filter builds from the plain arguments. Different points would
  // change which cell is nearest and the colour comparison below would fail.
  ASSERT_TRUE(build_cell_grid(copy.view(), 5, grid, colours, "Stained Glass", nullptr, 20, 0.8));
  for (int y = 0; y < 60; y += 3)
    for (int x = 0; x < 70; x += 3)
      ASSERT_EQ(glass.at(y, x), colours[static_cast<std::size_t>(nearest_cell(grid, nullptr, x, y))]) << y << "," << x;
  // Mosaic tiles with grout as light as the tile equal the plain cell fill.
  const FilterArgs tiles = args_of({{"tile_size", 12}, {"grout", 4}, {"seed", 9}});
  // Each copy changes one grout setting, so a difference between the runs can only come from that
  // setting.
  FilterArgs light = tiles, dark = tiles, none = tiles;
  light.values["lighten_grout"] = 10;
  dark.values["lighten_grout"] = 0;
  none.values["grout"] = 0;
  // At 10 the grout is as light as the tile and becomes invisible; at 0 it is black, and more than
  // 200 of the 4200 samples must be exactly 0.
  EXPECT_EQ(run_table("mosaic_tiles", light, src).pixels(), run_table("mosaic_tiles", none, src).pixels());
  const Plane8T black = run_table("mosaic_tiles", dark, src);
  int zeros = 0;
  for (std::uint8_t v : black.pixels()) zeros += v == 0;
  EXPECT_GT(zeros, 200);
  // Lead lines take the plane's foreground value.
  FilterArgs lead = args_of({{"border", 6}, {"light_intensity", 0}, {"seed", 5}, {"__foreground", 255}});
  int white = 0;
  for (std::uint8_t v : run_table("stained_glass", lead, src).pixels()) white += v == 255;
  EXPECT_GT(white, 300);
  // Seeds move the cells of glass and tiles, never the squares of patchwork.
  FilterArgs other = plain;
  other.values["seed"] = 6;
  EXPECT_NE(run_table("stained_glass", other, src).pixels(), glass.pixels());
  EXPECT_EQ(run_table("patchwork", args_of({{"seed", 3}}), src).pixels(),
            run_table("patchwork", args_of({{"seed", 4}}), src).pixels());
}

TEST(CellTextures, patchwork_squares_and_their_cushions) {
  Plane8T src(24, 24);
  // Each 8 x 8 square has its own base value plus a checkerboard of 0 and 1. Its mean is the base
  // plus 0.5, which rounds up, hence the + 1 in the expected value.
  src.fill([](int y, int x) { return static_cast<std::uint8_t>((y / 8) * 60 + (x / 8) * 20 + (x + y) % 2); });
  const Plane8T flat = run_table("patchwork", args_of({{"square_size", 8}, {"relief", 0}}), src);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_EQ(flat.at(y, x), (y / 8) * 60 + (x / 8) * 20 + 1) << y << "," << x;
  const Plane8T raised = run_table("patchwork", args_of({{"square_size", 8}, {"relief", 30}}), src);
  EXPECT_EQ(raised.at(3, 3), flat.at(3, 3));  // the flat middle of a square
  EXPECT_EQ(raised.at(11, 12), flat.at(11, 12));
  // The outer quarter of an 8 px square is 2 px wide. Row 8 is the top row of its square and so on
  // the slope, while (3, 3) and (11, 12) are at least 3 px from their square's edges.
  EXPECT_NE(raised.at(8, 12), flat.at(8, 12));  // its outer quarter is lit
  std::string error;
  Plane8T dst(24, 24);
  // The rect's bottom of 25 is one row past the plane, so the direct call must refuse it with the
  // default options.
  EXPECT_FALSE(patchwork_u8(src.view(), dst.view(), {0, 0, 25, 24}, {}, &error));
  EXPECT_EQ(error, "the filter rect is not inside the source plane");
}

}  // namespace
}  // namespace photodoc::fast
