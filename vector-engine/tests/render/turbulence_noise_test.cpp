/*
 * Checks the noise generator through sample alone, comparing results at chosen points with each
 * other or with zero instead of stored values. One test covers tiling, the other seeds, sums and
 * extreme coordinates.
 */
#include "vector-engine/render/filters/turbulence_noise.h"

#include <gtest/gtest.h>

#include <cmath>

namespace svgscene::filters {
namespace {

TEST(TurbulenceNoise, stitched_tiles_repeat_seamlessly) {
  const TurbulenceNoise noise(7);
  TurbulenceNoise::Stitch stitch;
  stitch.enabled = true;
  stitch.tile_width = 75;
  // Across, 75 × 0.08 is 6 whole cells; down, 45 × 0.03 is 1.35, so the pairs below cover a tile
  // that fits the frequency and one that does not.
  stitch.tile_height = 45;
  for (double y : {0.0, 10.5, 44.0}) {
    const auto left = noise.sample(0, y, 0.08, 0.03, 3, true, stitch);
    const auto right = noise.sample(75, y, 0.08, 0.03, 3, true, stitch);
    for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(left[ch], right[ch], 1e-12) << y;
    const auto top = noise.sample(y, 0, 0.08, 0.03, 3, true, stitch);
    const auto bottom = noise.sample(y, 45, 0.08, 0.03, 3, true, stitch);
    for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(top[ch], bottom[ch], 1e-12) << y;
  }
  // With a default Stitch the same edge points must differ, which shows that the equality above
  // comes from stitching.
  const auto free_left = noise.sample(0, 10.5, 0.08, 0.03, 3, true, {});
  const auto free_right = noise.sample(75, 10.5, 0.08, 0.03, 3, true, {});
  EXPECT_NE(free_left[0], free_right[0]);
}

TEST(TurbulenceNoise, seeds_and_sums_follow_the_reference_shape) {
  const TurbulenceNoise a(0), b(1), c(-5);
  // Seeds at or below zero are folded into the generator's range.
  const auto at_zero = a.sample(3.3, 4.4, 0.1, 0.1, 1, true, {});
  const auto at_one = b.sample(3.3, 4.4, 0.1, 0.1, 1, true, {});
  for (int ch = 0; ch < 4; ++ch) EXPECT_DOUBLE_EQ(at_zero[ch], at_one[ch]);
  EXPECT_NE(c.sample(3.3, 4.4, 0.1, 0.1, 1, true, {})[0], at_one[0]);
  // Turbulence sums magnitudes; lattice points give zero noise.
  const auto turbulence = b.sample(3.3, 4.4, 0.1, 0.1, 4, false, {});
  for (double v : turbulence) EXPECT_GE(v, 0);
  for (double v : b.sample(0, 0, 1, 1, 1, true, {})) EXPECT_DOUBLE_EQ(v, 0);
  // A coordinate far beyond the range of the integer types must still give zero.
  for (double v : b.sample(1e300, 0, 1, 1, 1, true, {})) EXPECT_DOUBLE_EQ(v, 0);
}

}  // namespace
}  // namespace svgscene::filters
