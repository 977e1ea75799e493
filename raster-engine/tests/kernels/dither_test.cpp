/*
 * Tests the reduction of 8-bit and 16-bit planes to a few evenly spaced levels by thresholding,
 * ordered patterns and error diffusion. Flat planes and ramps make the right answer computable by
 * hand, and busy planes check that two ways of running the kernel agree. The last test examines
 * the blue noise mask itself. Methods 6 to 13 are reached by casting numbers to DitherMethod, so
 * these loops depend on the order of that enum.
 */
#include "raster-engine/kernels/dither.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane16T;
using testing::Plane8T;

// The start value 0.0 makes the sum a double. An empty vector would give 0 / 0, so callers pass at
// least one value.
double mean(const std::vector<std::uint8_t>& v) {
  return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

TEST(Dither, two_level_threshold_splits_at_128_and_256_levels_keep_the_plane) {
  Plane8T ramp(1, 256), out(1, 256);
  ramp.fill([](int, int x) { return static_cast<std::uint8_t>(x); });
  ASSERT_TRUE(dither_u8(ramp.view(), out.view(), {0, 0, 1, 256}, DitherMethod::threshold, 2, 100, false, nullptr));
  for (int x = 0; x < 256; ++x) EXPECT_EQ(out.at(0, x), x < 128 ? 0 : 255) << x;

  // With 256 levels a byte already sits on a level, so there is no error to spread and the plane
  // must come back unchanged.
  for (DitherMethod m : {DitherMethod::none, DitherMethod::threshold, DitherMethod::floyd_steinberg}) {
    ASSERT_TRUE(dither_u8(ramp.view(), out.view(), {0, 0, 1, 256}, m, 256, 0, false, nullptr));
    EXPECT_EQ(out.pixels(), ramp.pixels());
  }
}

TEST(Dither, levels_outside_2_to_256_are_refused) {
  Plane8T p(4, 4, 10), out(4, 4, 3);
  // The fill of 3 in out, checked after the loop, shows that a refusal writes nothing. Both
  // limits, 2 and 256, are themselves accepted.
  for (int levels : {1, 257, -5}) {
    std::string error;
    EXPECT_FALSE(dither_u8(p.view(), out.view(), {0, 0, 4, 4}, DitherMethod::bayer4, levels, 100, false, &error));
    EXPECT_EQ(error, "the number of dither levels must be 2 … 256");
  }
  EXPECT_EQ(out.pixels(), std::vector<std::uint8_t>(16, 3));
  EXPECT_TRUE(dither_u8(p.view(), out.view(), {0, 0, 4, 4}, DitherMethod::bayer4, 2, 100, false, nullptr));
  EXPECT_TRUE(dither_u8(p.view(), out.view(), {0, 0, 4, 4}, DitherMethod::bayer4, 256, 100, false, nullptr));
}

TEST(Dither, bayer_2x2_on_flat_64_lights_the_cell_where_the_matrix_holds_3) {
  Plane8T flat(6, 6, 64), out(6, 6);
  ASSERT_TRUE(dither_u8(flat.view(), out.view(), {0, 0, 6, 6}, DitherMethod::bayer2, 2, 100, false, nullptr));
  // 64 is about a quarter of 255, so one cell in four lights up: 9 of the 36 pixels, at even x and
  // odd y.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(out.at(y, x), (x % 2 == 0 && y % 2 == 1) ? 255 : 0) << y << "," << x;
}

TEST(Dither, ordered_patterns_are_anchored_to_the_plane_not_the_rect) {
  Plane8T src(70, 70), whole(70, 70), part(20, 30);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  for (DitherMethod m : {DitherMethod::bayer2, DitherMethod::bayer4, DitherMethod::bayer8, DitherMethod::blue_noise}) {
    ASSERT_TRUE(dither_u8(src.view(), whole.view(), {0, 0, 70, 70}, m, 3, 80, false, nullptr));
    // The corner (13, 21) is no multiple of 2, 4 or 8 in either direction, so a pattern restarted
    // at the rectangle would be out of step. Anchoring to the plane lets separately rendered
    // pieces join without a seam.
    ASSERT_TRUE(dither_u8(src.view(), part.view(), {13, 21, 33, 51}, m, 3, 80, false, nullptr));
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) ASSERT_EQ(part.at(y, x), whole.at(13 + y, 21 + x)) << static_cast<int>(m);
  }
}

TEST(Dither, diffusion_with_amount_0_rounds_plainly) {
  Plane8T src(20, 20), plain(20, 20), diffused(20, 20);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  ASSERT_TRUE(dither_u8(src.view(), plain.view(), {0, 0, 20, 20}, DitherMethod::threshold, 4, 100, false, nullptr));
  // At amount 0 no error reaches a neighbour, so a pixel depends on itself alone and neither the
  // kernel nor the serpentine order can matter.
  for (int m = 6; m <= 13; ++m) {
    ASSERT_TRUE(dither_u8(src.view(), diffused.view(), {0, 0, 20, 20}, static_cast<DitherMethod>(m), 4, 0, true, nullptr));
    EXPECT_EQ(diffused.pixels(), plain.pixels()) << m;
  }
}

TEST(Dither, every_diffusion_kernel_keeps_a_flat_grey_mean_and_only_two_levels) {
  Plane8T flat(64, 64, 128), out(64, 64);
  for (int m = 6; m <= 13; ++m) {
    ASSERT_TRUE(dither_u8(flat.view(), out.view(), {0, 0, 64, 64}, static_cast<DitherMethod>(m), 2, 100, true, nullptr));
    const std::vector<std::uint8_t> v = out.pixels();
    EXPECT_EQ(std::set<std::uint8_t>(v.begin(), v.end()), (std::set<std::uint8_t>{0, 255})) << m;
    // Atkinson drops a quarter of the error, so it strays further.
    EXPECT_NEAR(mean(v), 128, m == 7 ? 12 : 4) << m;
  }
}

TEST(Dither, serpentine_mirrors_odd_rows_from_row_1_on) {
  Plane8T src(8, 32), plain(8, 32), snake(8, 32);
  src.fill([](int y, int x) { return static_cast<std::uint8_t>(40 + 5 * x + 3 * y); });
  ASSERT_TRUE(dither_u8(src.view(), plain.view(), {0, 0, 8, 32}, DitherMethod::floyd_steinberg, 2, 100, false, nullptr));
  ASSERT_TRUE(dither_u8(src.view(), snake.view(), {0, 0, 8, 32}, DitherMethod::floyd_steinberg, 2, 100, true, nullptr));
  // Row 0 runs left to right in both modes. The rows after it must differ somewhere, or the flag
  // would have no effect.
  for (int x = 0; x < 32; ++x) EXPECT_EQ(plain.at(0, x), snake.at(0, x));
  EXPECT_NE(plain.pixels(), snake.pixels());
}

TEST(Dither, sixteen_bit_levels_land_on_the_scaled_grid) {
  Plane16T ramp(1, 4096), out(1, 4096);
  ramp.fill([](int, int x) { return static_cast<std::uint16_t>(x * 16); });
  ASSERT_TRUE(dither_u16(ramp.view(), out.view(), {0, 0, 1, 4096}, DitherMethod::threshold, 5, 100, false, nullptr));
  std::set<std::uint16_t> levels(out.samples.begin(), out.samples.begin() + 4096);
  // Five levels are 65535 / 4 = 16383.75 apart; the multiples 16383.75, 32767.5 and 49151.25 round
  // to the three inner values.
  EXPECT_EQ(levels, (std::set<std::uint16_t>{0, 16384, 32768, 49151, 65535}));
  ASSERT_TRUE(dither_u16(ramp.view(), out.view(), {0, 0, 1, 4096}, DitherMethod::jarvis_judice_ninke, 2, 100, true, nullptr));
  double total = 0;
  for (int x = 0; x < 4096; ++x) total += out.at(0, x);
  // The ramp's own mean is 16 * 4095 / 2 = 32760, and the slack of 700 is about one percent of the
  // range.
  EXPECT_NEAR(total / 4096, 32760, 700);
}

TEST(Dither, blue_noise_mask_is_a_fixed_permutation_of_4096_ranks) {
  int size = 0;
  const std::uint16_t* mask = blue_noise_mask(&size);
  ASSERT_EQ(size, 64);
  std::vector<std::uint16_t> sorted(mask, mask + 4096);
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(sorted[static_cast<std::size_t>(i)], i);
  // Blue noise: the lowest ranks are spread out, never side by side.
  int touching = 0;
  for (int i = 0; i < 4096; ++i) {
    // Ranks below 409 are the lowest tenth of 4096. Looking right and down is enough, because a
    // touching pair is found from one of its two ends. The % 64 wraps round the edges, so pairs
    // across the seams of a tiled mask count too.
    if (mask[i] >= 409) continue;
    const int x = i % 64, y = i / 64;
    touching += mask[y * 64 + (x + 1) % 64] < 409;
    touching += mask[((y + 1) % 64) * 64 + x] < 409;
  }
  EXPECT_EQ(touching, 0);
}

}  // namespace
}  // namespace photodoc::fast
