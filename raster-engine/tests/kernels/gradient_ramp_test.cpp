// The gradient ramp: linear and radial positions, equal points, the
// midpoint's bend and clamp, and the 16-bit output rounded on its own.
#include "raster-engine/kernels/gradient_ramp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace photodoc::fast {
namespace {

// The rect is top, left, bottom, right, so this asks for row 0 alone, and index i holds column
// left + i. The null pointer leaves out the 16-bit output.
std::vector<std::uint8_t> row_of(const RampSpec& spec, std::int32_t left, std::int32_t right) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(right - left));
  gradient_ramp(spec, {0, left, 1, right}, out.data(), right - left, nullptr, 0);
  return out;
}

TEST(GradientRamp, linear_and_radial_positions) {
  const std::vector<std::uint8_t> linear = row_of({0, 0, 10, 0, 0, 50}, -2, 13);
  EXPECT_EQ(linear[0], 0);              // left of the start
  EXPECT_EQ(linear[2 + 5], 128);        // halfway: 0.5 · 255 + 0.5
  EXPECT_EQ(linear[2 + 10], 255);
  EXPECT_EQ(linear[2 + 12], 255);
  EXPECT_EQ(linear[2 + 3], static_cast<std::uint8_t>(0.3 * 255 + 0.5));

  std::uint8_t radial[3 * 3];
  // From (1, 1) to (4, 5) the length is sqrt(9 + 16) = 5. Index 4 is the centre itself; the corner
  // lies sqrt(2) away, so 0.283 · 255 + 0.5 = 72.6 becomes 72.
  gradient_ramp({1, 1, 4, 5, 1, 50}, {0, 0, 3, 3}, radial, 3, nullptr, 0);  // L = 5
  EXPECT_EQ(radial[4], 0);
  EXPECT_EQ(radial[0], static_cast<std::uint8_t>(std::sqrt(2.0) / 5 * 255 + 0.5));
}

TEST(GradientRamp, equal_points_are_flat) {
  // Both points at (3, 3) give a length of zero, which cannot serve as a divisor: linear falls to
  // the start value and radial to the end value.
  EXPECT_EQ(row_of({3, 3, 3, 3, 0, 50}, 0, 4), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(row_of({3, 3, 3, 3, 1, 50}, 0, 4), (std::vector<std::uint8_t>{255, 255, 255, 255}));
}

TEST(GradientRamp, midpoint_moves_the_half_and_clamps) {
  struct Case {
    std::int32_t midpoint;
    std::int32_t half_at;  // the column over 0…100 that reaches 128
  };
  const Case cases[] = {{25, 25}, {75, 75}, {10, 13}, {5, 13}, {95, 87}};
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> row = row_of({0, 0, 100, 0, 0, c.midpoint}, 0, 101);
    EXPECT_NEAR(row[static_cast<std::size_t>(c.half_at)], 128, 1) << c.midpoint;
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[100], 255);
  }
  // Midpoints 10 and 13 must match byte for byte, since the clamp brings both to the same value.
  EXPECT_EQ(row_of({0, 0, 100, 0, 0, 10}, 0, 101), row_of({0, 0, 100, 0, 0, 13}, 0, 101));
}

TEST(GradientRamp, sixteen_bits_round_from_t_not_from_the_byte) {
  std::uint8_t bytes[4096];
  std::vector<std::uint16_t> deep(4096);
  // One column moves t by 1 / 4095: about 16 steps of the 16-bit range but only 0.06 of a byte
  // step. Some sixteen columns share a byte, so values widened from the bytes could not keep
  // rising.
  gradient_ramp({0, 0, 4095, 0, 0, 50}, {0, 0, 1, 4096}, bytes, 4096, deep.data(), 4096);
  for (int x = 0; x < 4096; ++x) {
    const double t = x / 4095.0;
    ASSERT_EQ(deep[x], static_cast<std::uint16_t>(t * 65535 + 0.5)) << x;
    ASSERT_EQ(bytes[x], static_cast<std::uint8_t>(t * 255 + 0.5)) << x;
  }
  // Every one of 4096 steps is distinct at 16 bits.
  for (int x = 1; x < 4096; ++x) ASSERT_GT(deep[x], deep[x - 1]);
}

}  // namespace
}  // namespace photodoc::fast
