/*
 * Checks the lens blur against a slow mean computed here from the iris shape, then its handling of
 * radius, depth, highlights, grain and arguments. The blur helper runs the kernel over a whole
 * plane, with or without a depth plane, while reference_mean gives the expected value of one inner
 * pixel. The last test goes through the filter table and compares with a direct call on the same
 * options.
 */
#include "raster-engine/kernels/lens_blur.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/worker_pool.h"
#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/filters/optical_blur_handlers.h"
#include "raster-engine/tests/kernel_table_runs.h"

namespace photodoc::fast {
namespace {

using testing::busy;
using testing::Plane8T;

Plane8T blur(const Plane8T& src, const LensBlurOptions& o, const Plane8T* depth = nullptr) {
  Plane8T in = src, dst(src.rows, src.cols);
  Plane8T d = depth != nullptr ? *depth : Plane8T(1, 1);
  const View8 dv = d.view();
  std::string error;
  EXPECT_TRUE(lens_blur_u8(in.view(), dst.view(), {0, 0, src.rows, src.cols}, o, depth != nullptr ? &dv : nullptr,
                           &error))
      << error;
  return dst;
}

// The mean over the iris by the per-pixel rule, for a pixel well inside the
// plane: the row integrals of the boosted values summed row by row.
double reference_mean(const Plane8T& src, const LensBlurOptions& o, int y, int x) {
  const double rho = quantize_radius(o.radius);
  double sum = 0;
  // Rows run to ceil(rho) on both sides so that a fractional radius loses none; iris_span returns
  // false for a row without a span.
  for (int r = -static_cast<int>(std::ceil(rho)); r <= std::ceil(rho); ++r) {
    double l = 0, h = 0;
    if (!iris_span(o, r, rho, &l, &h)) continue;
    // Integral of the row from 0 to p, each sample being constant over its unit interval: F(2.25)
    // = 16 · (s0 + s1 + 0.25 · s2). It needs p at or above 0 and inside the row, hence the inner
    // pixel.
    const auto F = [&](double p) {
      const int k = static_cast<int>(std::floor(p));
      double acc = 0;
      for (int i = 0; i < k; ++i) acc += 16.0 * src.at(y + r, i);
      return acc + (p - k) * 16.0 * src.at(y + r, k);
    };
    // Sample x covers x to x + 1, so adding 0.5 centres the span on the sample.
    sum += F(x + static_cast<float>(h) + 0.5) - F(x + static_cast<float>(l) + 0.5);
  }
  double area = 0;
  for (int r = -static_cast<int>(std::ceil(rho)); r <= std::ceil(rho); ++r) {
    double l = 0, h = 0;
    // Rounds l and h to float just as the sum does, so a uniform plane divides out to its own
    // value.
    if (iris_span(o, r, rho, &l, &h)) area += static_cast<double>(static_cast<float>(h)) - static_cast<float>(l);
  }
  return sum / 16 / area;
}

TEST(LensBlur, the_mean_over_the_iris_for_every_shape_and_uniform_planes_stay_uniform) {
  const Plane8T src = busy(48, 64);
  for (int shape = 0; shape <= 6; ++shape) {
    for (double curvature : {0.0, 60.0}) {
      LensBlurOptions o;
      o.radius = 5.3;
      o.shape = shape;
      o.curvature = curvature;
      o.rotation = 17;
      const Plane8T out = blur(src, o);
      // These points lie at least 10 samples from the edges, more than the radius, so no edge rule
      // enters the mean.
      for (auto [y, x] : {std::pair{20, 30}, std::pair{10, 12}, std::pair{37, 50}}) {
        const double m = reference_mean(src, o, y, x);
        EXPECT_NEAR(out.at(y, x), std::floor(m + 0.5), 1) << shape << " " << curvature;
      }
      // 170 lies above the threshold of 100, yet a plane without contrast still has to come back
      // as 170.
      o.brightness = 80;
      o.threshold = 100;
      EXPECT_EQ(blur(Plane8T(20, 20, 170), o).pixels(), Plane8T(20, 20, 170).pixels()) << shape;
    }
  }
  // Curvature 100 makes every polygon the circle of the same radius.
  LensBlurOptions circle, round_hexagon;
  circle.shape = 0;
  round_hexagon.shape = 4;
  round_hexagon.curvature = 100;
  EXPECT_NEAR(iris_area(circle, 7), iris_area(round_hexagon, 7), 1e-6);
  EXPECT_EQ(iris_blades(0), 0);
  EXPECT_EQ(iris_blades(6), 8);
  EXPECT_EQ(quantize_radius(0.4), 0);
  EXPECT_EQ(quantize_radius(3.13), 3.25);
  EXPECT_EQ(lens_blur_reach(circle), 16);
}

TEST(LensBlur, small_radii_copy_and_the_depth_plane_sets_the_radius) {
  const Plane8T src = busy(30, 40);
  LensBlurOptions o;
  // This radius quantizes to 0, and the copy must also leave out the highlight boost and the
  // grain, both set to 100 here.
  o.radius = 0.4;
  o.brightness = 100;
  o.noise_amount = 100;
  EXPECT_EQ(blur(src, o).pixels(), src.pixels());

  o = {};
  o.radius = 6;
  o.depth_source = 1;
  o.focal_distance = 90;
  const Plane8T focal(30, 40, 90), inverted(30, 40, 165);
  EXPECT_EQ(blur(src, o, &focal).pixels(), src.pixels());
  // Inverting gives 255 - 165 = 90, the focal distance again.
  o.invert = 1;
  EXPECT_EQ(blur(src, o, &inverted).pixels(), src.pixels());
  // Depth 255 against focal 0 blurs with the full radius, as without depth.
  o = {};
  o.radius = 6;
  o.depth_source = 3;
  const Plane8T far(30, 40, 255);
  LensBlurOptions flat = o;
  flat.depth_source = 0;
  EXPECT_EQ(blur(src, o, &far).pixels(), blur(src, flat).pixels());

  std::string error;
  Plane8T in = src, dst(30, 40), wrong(29, 40);
  const View8 wv = wrong.view();
  // Even with depth_source 0, a depth plane that is passed has to match: here it has 29 rows
  // against 30.
  o.depth_source = 0;
  EXPECT_FALSE(lens_blur_u8(in.view(), dst.view(), {0, 0, 30, 40}, o, &wv, &error));
  EXPECT_EQ(error, "Lens Blur: the depth map does not match the plane it filters");
  EXPECT_FALSE(lens_blur_u8(in.view(), dst.view(), {0, 0, 31, 40}, o, nullptr, &error));
  EXPECT_EQ(error, "Lens Blur: the filter rect is not inside the source plane");
  std::vector<std::uint8_t> wide(105269, 0);
  std::vector<std::uint8_t> wide_out(105269, 0);
  const View8 wide_view{wide.data(), 105269, 1, 105269};
  // The rect is only 10 wide; the refusal rests on the plane's 105269 columns.
  EXPECT_FALSE(lens_blur_u8(wide_view, View8{wide_out.data(), 105269, 1, 105269}, {0, 0, 1, 10}, o, nullptr, &error));
  EXPECT_EQ(error, "Lens Blur: the plane is too large for the prefix table");
}

TEST(LensBlur, highlights_bloom_grain_follows_the_seed_and_bands_do_not_matter) {
  Plane8T spot(41, 41, 40);
  spot.at(20, 20) = 255;
  LensBlurOptions o;
  o.radius = 6;
  o.shape = 0;
  // Column 24 is 4 from the bright spot, inside the radius of 6. Only the 255 passes the threshold
  // of 200, so a rise here comes from the boosted spot.
  const int plain = blur(spot, o).at(20, 24);
  o.brightness = 100;
  o.threshold = 200;
  EXPECT_GT(blur(spot, o).at(20, 24), plain);

  const Plane8T src = busy(120, 90);
  o = {};
  o.radius = 9;
  o.noise_amount = 60;
  o.gaussian = 1;
  o.seed = 77;
  platform::set_band_budget(1);
  const Plane8T one = blur(src, o);
  platform::set_band_budget(16);
  const Plane8T many = blur(src, o);
  platform::set_band_budget(0);
  EXPECT_EQ(one.pixels(), many.pixels());
  o.seed = 78;
  EXPECT_NE(blur(src, o).pixels(), one.pixels());
  // With plain set the grain has no effect, so noise 60 and noise 0 agree.
  o.plain = 1;
  LensBlurOptions quiet = o;
  quiet.noise_amount = 0;
  EXPECT_EQ(blur(src, o).pixels(), blur(src, quiet).pixels());
}

TEST(LensBlur, the_table_reads_its_arguments_and_runs_without_depth) {
  const filters::FilterSpec& spec = *filters::find_filter("lens_blur");
  filters::FilterArgs args;
  // Radius and shape are cut to 100 and 6, while depth_source 2.6 rounds to 3.
  args.values = {{"radius", 500}, {"shape", 9}, {"depth_source", 2.6}, {"noise_kind", 1}, {"seed", -3}};
  const LensBlurOptions o = filters::lens_blur_args(spec, args);
  EXPECT_EQ(o.radius, 100);
  EXPECT_EQ(o.shape, 6);
  EXPECT_EQ(o.depth_source, 3);
  EXPECT_EQ(o.gaussian, 1);
  EXPECT_EQ(o.monochrome, 1);
  EXPECT_EQ(o.seed, 1592594638u);
  Plane8T src = busy(20, 20), dst(20, 20);
  std::string error;
  // depth_source 1 asks for depth but no plane comes with it, so the result must equal the direct
  // call with a null depth pointer.
  args.values = {{"radius", 3}, {"depth_source", 1}};
  ASSERT_TRUE(run_fast_kernel("lens_blur", src.view(), dst.view(), {0, 0, 20, 20}, args, spec, &error)) << error;
  LensBlurOptions direct = filters::lens_blur_args(spec, args);
  EXPECT_EQ(dst.pixels(), blur(src, direct).pixels());
}

}  // namespace
}  // namespace photodoc::fast
