/*
 * Checks two byte generators: fractal noise mapped between two output levels, and blue noise built
 * from a ranking of the cells of a square tile. The noise tests rely on relations between planes
 * instead of stored values. The blue noise test ties blue_noise_u8 to blue_noise_ranks through the
 * same size and seed.
 */
#include "raster-engine/kernels/noise_plane.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

TEST(NoisePlane, maps_the_noise_onto_the_byte_range) {
  NoiseOptions o;
  o.frequency = 0.1f;
  o.octaves = 4;
  Plane8T up(30, 40), down(30, 40), flat(30, 40);
  std::string error;
  // The rect sets where the noise is sampled and may reach past the plane's own coordinates. Its
  // size, 30 x 40, is what must fit the destination.
  ASSERT_TRUE(noise_plane_u8(up.view(), {5, 7, 35, 47}, o, 0, 255, &error)) << error;
  ASSERT_TRUE(noise_plane_u8(down.view(), {5, 7, 35, 47}, o, 255, 0, &error));
  ASSERT_TRUE(noise_plane_u8(flat.view(), {5, 7, 35, 47}, o, 90, 90, &error));
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      // Swapped end levels mirror the result. The two planes are rounded separately, so the sum
      // may miss 255 by 1.
      EXPECT_NEAR(up.at(y, x) + down.at(y, x), 255, 1);
      EXPECT_EQ(flat.at(y, x), 90);
    }
  }
  const auto [lo, hi] = std::minmax_element(up.samples.begin(), up.samples.end());
  // A constant mid-grey plane would pass the mirror check, so some variation is required too.
  EXPECT_LT(*lo, *hi);
  o.octaves = 9;
  // Both the rect and the octave count are wrong here, and the rect is reported first.
  EXPECT_FALSE(noise_plane_u8(up.view(), {0, 0, 0, 0}, o, 0, 255, &error));
  EXPECT_EQ(error, "noise: empty rect");
  EXPECT_FALSE(noise_plane_u8(up.view(), {0, 0, 3, 3}, o, 0, 255, &error));
  EXPECT_EQ(error, "noise: 1 … 8 octaves");
  o.octaves = 1;
  EXPECT_FALSE(noise_plane_u8(up.view(), {0, 0, 31, 3}, o, 0, 255, &error));
  EXPECT_EQ(error, "noise: the destination is smaller than the rect");
}

TEST(BlueNoise, ranks_are_a_permutation_the_seed_repeats_and_bad_sizes_fail) {
  for (unsigned size : {8u, 32u}) {
    std::vector<std::uint16_t> ranks, again;
    std::string error;
    ASSERT_TRUE(blue_noise_ranks(size, 7, ranks, &error)) << error;
    ASSERT_TRUE(blue_noise_ranks(size, 7, again, &error));
    EXPECT_EQ(ranks, again);
    std::vector<std::uint16_t> sorted = ranks;
    std::sort(sorted.begin(), sorted.end());
    // Sorted ranks equal to their indices mean that 0 to size * size - 1 each occur once.
    for (std::size_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], i);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(blue_noise_u8(static_cast<int>(size), 7, bytes, &error));
    const std::size_t first = std::find(ranks.begin(), ranks.end(), 0) - ranks.begin();
    const std::size_t last = std::find(ranks.begin(), ranks.end(), size * size - 1) - ranks.begin();
    EXPECT_EQ(bytes[first], 0);
    EXPECT_EQ(bytes[last], 255);
  }
  std::vector<std::uint16_t> a, b;
  ASSERT_TRUE(blue_noise_ranks(16, 1, a, nullptr));
  ASSERT_TRUE(blue_noise_ranks(16, 2, b, nullptr));
  EXPECT_NE(a, b);
  // 4 is a power of two but too small, 6 and 129 are not powers of two, and 256 is too large.
  for (unsigned bad : {4u, 6u, 129u, 256u}) {
    std::string error;
    std::vector<std::uint8_t> out{1, 2};
    EXPECT_FALSE(blue_noise_u8(static_cast<int>(bad), 1, out, &error));
    EXPECT_EQ(error, "blue noise: size must be a power of two, 8 … 128");
    EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2}));
  }
}

}  // namespace
}  // namespace photodoc::fast
