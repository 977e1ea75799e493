/*
 * Checks radial blur and the field blurs, tilt-shift and iris. The helper functions for strength,
 * step count and sigma are tested on numbers worked out by hand. The pictures are then made either
 * by calling the kernel directly or through run_table, which picks a filter by name and takes its
 * arguments. Patterns that a blur should leave alone are paired with patterns it must smear, so a
 * kernel that merely copies would fail.
 */
#include "raster-engine/kernels/optical_blurs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/filters/optical_blur_handlers.h"
#include "raster-engine/tests/kernel_table_runs.h"

namespace photodoc::fast {
namespace {

using filters::FilterArgs;
using testing::args_of;
using testing::Plane8T;
using testing::run_table;

int max_difference(const Plane8T& a, const Plane8T& b, int margin = 0) {
  int worst = 0;
  for (int y = margin; y < a.rows - margin; ++y)
    for (int x = margin; x < a.cols - margin; ++x) worst = std::max(worst, std::abs(a.at(y, x) - b.at(y, x)));
  return worst;
}

TEST(RadialBlur, strength_steps_and_the_idle_cases) {
  // The leading fields are method (0 spin, 1 zoom), quality and amount, then the centre. Full
  // amount gives 30° in radians for spin and 0.5 for zoom, and a negative amount counts as 0.
  EXPECT_NEAR(radial_blur_strength({0, 1, 100, 0, 0}), 30 * std::numbers::pi / 180, 1e-12);
  EXPECT_EQ(radial_blur_strength({1, 1, 100, 0, 0}), 0.5);
  EXPECT_EQ(radial_blur_strength({1, 1, -5, 0, 0}), 0);
  // Corners are taken at pixel positions, so on 4 x 5 the farthest from (0, 0) is 3 and 4 away:
  // the root of 9 + 16 is 5.
  EXPECT_EQ(max_corner_distance({0, 1, 10, 0, 0}, 4, 5), 5);
  EXPECT_EQ(radial_blur_steps({0, 2, 100, 500, 500}, 1000, 1000), 160);  // Best is capped
  Plane8T src(30, 30), dst(30, 30);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  // Amount 0 must copy, and so must a zoom of 2 on this small plane, where no corner is more than
  // about 21 px from the centre.
  for (const RadialBlurOptions& idle : {RadialBlurOptions{0, 1, 0, 15, 15}, RadialBlurOptions{1, 1, 2, 15, 15}}) {
    ASSERT_TRUE(radial_blur_u8(src.view(), dst.view(), {0, 0, 30, 30}, idle, nullptr));
    EXPECT_EQ(dst.pixels(), src.pixels());
  }
  std::string error;
  EXPECT_FALSE(radial_blur_u8(src.view(), dst.view(), {0, 0, 31, 30}, {}, &error));
  EXPECT_EQ(error, "Radial Blur: the filter rect is not inside the source plane");
}

// The largest difference over the ring 10 < r < 28 around the centre
// (30, 30), where bilinear sampling of both patterns is smooth.
int ring_difference(const Plane8T& a, const Plane8T& b) {
  int worst = 0;
  for (int y = 0; y < a.rows; ++y)
    for (int x = 0; x < a.cols; ++x) {
      const double r = std::hypot(x - 30, y - 30);
      if (r > 10 && r < 28) worst = std::max(worst, std::abs(a.at(y, x) - b.at(y, x)));
    }
  return worst;
}

TEST(RadialBlur, spin_keeps_rings_and_zoom_keeps_rays) {
  // Rings depend on the distance only, rays on the angle only.
  Plane8T rings(61, 61), rays(61, 61);
  // The values stay within 127 ± 120, inside a byte. Rings repeat about every 18.8 px of radius,
  // and rays have four lobes around the circle.
  rings.fill([](int y, int x) { return static_cast<std::uint8_t>(127 + 120 * std::cos(std::hypot(x - 30, y - 30) / 3)); });
  rays.fill([](int y, int x) { return static_cast<std::uint8_t>(127 + 120 * std::cos(4 * std::atan2(y - 30.0, x - 30.0))); });
  const FilterArgs spin = args_of({{"amount", 100}, {"method", 0}, {"quality", 2}});
  const FilterArgs zoom = args_of({{"amount", 100}, {"method", 1}, {"quality", 2}});
  // Resampling and rounding alone may move a sample by a few levels, hence the limit of 8 for the
  // pattern that should survive.
  EXPECT_LE(ring_difference(run_table("radial_blur", spin, rings), rings), 8);
  // ±15° over four lobes keeps sin(60°) / (π / 3) of each swing: about 21 levels.
  EXPECT_GT(ring_difference(run_table("radial_blur", spin, rays), rays), 15);
  EXPECT_LE(ring_difference(run_table("radial_blur", zoom, rays), rays), 8);
  EXPECT_GT(ring_difference(run_table("radial_blur", zoom, rings), rings), 40);
}

TEST(FieldBlur, focus_shapes_give_the_sigma_and_sharp_pixels_stay_exact) {
  SigmaField iris;
  iris.iris = 1;
  iris.center_x = 50;
  iris.center_y = 40;
  iris.blur = 12;
  iris.radius_x = 20;
  iris.radius_y = 10;
  iris.inner = 1;  // feather 0: a hard edge
  // Distance is measured in radii: 19 / 20 is inside the ellipse and sharp, while 21 / 20 and,
  // vertically, 11 / 10 are outside and get the full sigma.
  EXPECT_EQ(field_sigma(iris, 69, 40), 0);
  EXPECT_EQ(field_sigma(iris, 71, 40), 12);
  EXPECT_EQ(field_sigma(iris, 50, 51), 12);
  iris.inner = 0.5;
  EXPECT_EQ(field_sigma(iris, 55, 40), 0);
  // 15 px is 0.75 of the radius, halfway between inner 0.5 and the edge. The smoothstep t * t * (3
  // - 2t) gives 0.5 there, so sigma is 6.
  EXPECT_NEAR(field_sigma(iris, 65, 40), 12 * 0.5 * 0.5 * (3 - 2 * 0.5), 1e-9);
  SigmaField band;
  band.center_y = 40;
  band.blur = 8;
  band.band = 5;
  band.feather = 10;
  // Row 44 is 4 from the centre, within the band of 5. Row 55 is 15 away, where the feather of 10
  // ends, and row 50 lies halfway through it.
  EXPECT_EQ(field_sigma(band, 3, 44), 0);
  EXPECT_EQ(field_sigma(band, 3, 55), 8);
  EXPECT_NEAR(field_sigma(band, 3, 50), 8 * 0.5, 1e-9);

  Plane8T src(80, 100);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  const Plane8T tilted = run_table("tilt_shift", {}, src);  // band 12 % of 80 around row 39.5
  // Sharp rows must equal the source exactly, so the blur may not leave any rounding behind in
  // them.
  for (int y = 34; y <= 45; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(tilted.at(y, x), src.at(y, x)) << y << "," << x;
  // Far from the band the busy pattern is smoothed out.
  double spread = 0;
  // Averages the distance from mid-grey over 80 columns and keeps clear of the side borders.
  for (int x = 10; x < 90; ++x) spread += std::abs(tilted.at(2, x) - 128);
  EXPECT_LT(spread / 80, 20);
  EXPECT_EQ(run_table("tilt_shift", args_of({{"blur", 0}}), src).pixels(), src.pixels());
  const Plane8T irised = run_table("iris_blur", {}, src);
  EXPECT_EQ(irised.at(40, 50), src.at(40, 50));
  EXPECT_NE(irised.pixels(), src.pixels());
}

TEST(FieldBlur, small_planes_sample_the_source_and_flat_planes_stay_flat) {
  Plane8T narrow(40, 3), flat(50, 60, 77);
  narrow.fill([](int y, int x) { return static_cast<std::uint8_t>(y * 5 + x); });
  SigmaField f;
  f.blur = 30;
  // The focus line lies on row 0, so rows further down ask for a strong blur. With 3 columns the
  // result must still be the source.
  f.center_y = 0;
  Plane8T out(40, 3);
  ASSERT_TRUE(field_blur_u8(narrow.view(), out.view(), {0, 0, 40, 3}, f, nullptr));
  EXPECT_EQ(out.pixels(), narrow.pixels());  // no level: bilinear at pixel positions
  // Even a very wide blur must keep 77 exactly, so its weights have to add up to one right up to
  // the borders.
  EXPECT_EQ(run_table("iris_blur", args_of({{"blur", 200}, {"feather", 100}}), flat).pixels(), flat.pixels());
}

}  // namespace
}  // namespace photodoc::fast
