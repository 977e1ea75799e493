/*
 * Checks geometric lens correction, radial brightness and edge-colour removal on small synthetic
 * planes. Some checks go through run_table with named arguments; others build a LensModel and ask
 * lens_source_point or lens_vignette_gain about single points, which gives exact numbers without
 * resampling. The remaining ones call lens_correct_u8 and defringe_rgb directly to reach the edge
 * modes and the error texts.
 */
#include "raster-engine/kernels/lens_correction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/filters/lens_handlers.h"
#include "raster-engine/tests/kernel_table_runs.h"

namespace photodoc::fast {
namespace {

using filters::FilterArgs;
using testing::args_of;
using testing::busy;
using testing::Plane8T;
using testing::run_table;

// Settings not listed here stay unset, so this also requires the defaults to be neutral. Pixels
// are compared exactly, so neither sampling may introduce rounding.
TEST(LensCorrection, neutral_settings_reproduce_the_plane_with_either_sampling) {
  const Plane8T src = busy(40, 50);
  for (const char* id : {"lens_correction", "perspective"})
    for (const double interpolation : {0.0, 1.0})
      EXPECT_EQ(run_table(id, args_of({{"interpolation", interpolation}, {"__channel", 1}}), src).pixels(), src.pixels())
          << id << " " << interpolation;
}

TEST(LensCorrection, fringe_scales_one_plane_and_never_the_transparency) {
  const filters::FilterSpec& spec = *filters::find_filter("lens_correction");
  // On a 200 x 100 plane the centre is (100, 50), so point (180, 90) is offset by (80, 40). A
  // ca_red of 100 stretches that offset by 1 %, giving a source of (180.8, 90.4).
  const LensModel red = filters::lens_model_args(spec, args_of({{"ca_red", 100}, {"__channel", 0}}), false);
  const LensModel green = filters::lens_model_args(spec, args_of({{"ca_red", 100}, {"__channel", 1}}), false);
  // Channel -1 stands for transparency. Both fringe and vignette are set, yet the point must stay
  // in place and the corner gain must be 1.
  const LensModel alpha =
      filters::lens_model_args(spec, args_of({{"ca_red", 100}, {"vignette_amount", 50}, {"__channel", -1}}), false);
  float sx = 0, sy = 0;
  lens_source_point(red, 200, 100, 180, 90, &sx, &sy);
  EXPECT_NEAR(sx, 100 + 80 * 1.01f, 1e-3);
  EXPECT_NEAR(sy, 50 + 40 * 1.01f, 1e-3);
  lens_source_point(green, 200, 100, 180, 90, &sx, &sy);
  EXPECT_NEAR(sx, 180, 1e-3);
  lens_source_point(alpha, 200, 100, 180, 90, &sx, &sy);
  EXPECT_NEAR(sx, 180, 1e-3);
  EXPECT_EQ(lens_vignette_gain(alpha, 200, 100, 0, 0), 1);
  // Barrel removal pulls from farther out at the corners, nothing at the centre.
  const LensModel barrel = filters::lens_model_args(spec, args_of({{"distortion", -40}}), false);
  lens_source_point(barrel, 200, 100, 100, 50, &sx, &sy);
  EXPECT_NEAR(sx, 100, 1e-4);
  lens_source_point(barrel, 200, 100, 190, 95, &sx, &sy);
  EXPECT_GT(sx, 190);
}

TEST(LensCorrection, what_lies_outside_and_the_radial_brightness) {
  Plane8T src = busy(40, 50);
  src.at(0, 0) = 7;
  LensModel far;
  far.perspective_v = -100;  // q below 1e-4 across the lower half
  Plane8T dst(40, 50);
  ASSERT_TRUE(lens_correct_u8(src.view(), dst.view(), {0, 0, 40, 50}, far, nullptr));
  EXPECT_EQ(dst.at(39, 25), 7);  // Edge Extension: the nearest pixel of (-1e6, -1e6)
  // Same geometry, other edge mode: pixels whose source lies outside now take the background value
  // instead of the nearest pixel.
  far.edge = 2;
  far.background = 201;
  ASSERT_TRUE(lens_correct_u8(src.view(), dst.view(), {0, 0, 40, 50}, far, nullptr));
  EXPECT_EQ(dst.at(39, 25), 201);

  // Odd sizes put a pixel centre exactly on the plane's centre: 41 / 2 = 20.5 is the middle of row
  // 20, and 51 / 2 = 25.5 that of column 25. There the vignette must leave 200 unchanged.
  Plane8T grey(41, 51, 200);
  const Plane8T dark = run_table("lens_correction", args_of({{"vignette_amount", -100}, {"__channel", 0}}), grey);
  EXPECT_EQ(dark.at(20, 25), 200);
  EXPECT_LT(dark.at(0, 0), 20);
  std::string error;
  LensModel flat;
  flat.scale = 0;
  EXPECT_FALSE(lens_correct_u8(src.view(), dst.view(), {0, 0, 40, 50}, flat, &error));
  EXPECT_EQ(error, "lens correction: the scale and the aspect must be positive");
}

TEST(Defringe, purple_edges_lose_their_colour_and_nothing_else_changes) {
  // A dark band, then a purple of hue 285 above a grey, then a flat
  // purple region far from any edge.
  Plane8T r(12, 40), g(12, 40), b(12, 40);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool dark = x < 10;
      const bool grey = y >= 6;
      // The purple (204, 51, 255) has its maximum in blue and a spread of 204, so its hue is 60 *
      // (4 + 153 / 204) = 285. The grey is two steps off neutral in blue, so bo.at(9, 11) shows
      // whether it was touched.
      const int rv = dark ? 0 : grey ? 180 : 204, gv = dark ? 0 : grey ? 180 : 51, bv = dark ? 0 : grey ? 182 : 255;
      r.at(y, x) = static_cast<std::uint8_t>(rv);
      g.at(y, x) = static_cast<std::uint8_t>(gv);
      b.at(y, x) = static_cast<std::uint8_t>(bv);
    }
  Plane8T ro(12, 40), go(12, 40), bo(12, 40);
  const View8 src[3] = {r.view(), g.view(), b.view()}, dst[3] = {ro.view(), go.view(), bo.view()};
  DefringeOptions o;
  o.purple_amount = 100;
  o.green_amount = 0;
  // The dark band ends at column 10, so with radius 3 column 11 is within reach of the edge and
  // column 30 is not.
  o.radius = 3;
  ASSERT_TRUE(defringe_rgb(src, dst, 3, {0, 0, 12, 40}, o, nullptr));
  // The + 50 rounds the integer division: (6120 + 3009 + 2805 + 50) / 100 = 119.
  const int luma = (30 * 204 + 59 * 51 + 11 * 255 + 50) / 100;
  EXPECT_EQ(ro.at(2, 11), luma);  // next to the edge: fully grey
  EXPECT_EQ(go.at(2, 11), luma);
  EXPECT_EQ(bo.at(2, 11), luma);
  EXPECT_EQ(ro.at(2, 30), 204);  // far from the edge: untouched
  EXPECT_EQ(bo.at(9, 11), 182);  // grey stays grey
  o.purple_amount = 0;
  // The outputs still hold the greyed pixels of the first run, so equality with the source shows
  // that zero amounts copy rather than skip writing.
  ASSERT_TRUE(defringe_rgb(src, dst, 3, {0, 0, 12, 40}, o, nullptr));
  EXPECT_EQ(ro.pixels(), r.pixels());
  std::string error;
  EXPECT_FALSE(defringe_rgb(src, dst, 2, {0, 0, 12, 40}, o, &error));
  EXPECT_EQ(error, "defringe: three colour planes (R, G, B) are required");
}

}  // namespace
}  // namespace photodoc::fast
