/*
 * Checks the custom 5 x 5 filter against a slow reference that computes one sample at a time from
 * the definition. Kernels are chosen to take different plans, and the planned route may change the
 * speed but not a single output sample. The tests first confirm which plan a kernel gets, then
 * compare the whole plane with the reference and a partial rect with the whole. Further tests
 * cover halves, negative and zero scales, and 16-bit samples, where the offset is scaled but the
 * weights are not.
 */
#include "raster-engine/kernels/convolve5x5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::busy_sample;
using testing::Plane16T;
using testing::Plane8T;

// Places up to nine values in the middle of the 5 x 5 grid: value 0 goes to index 6, value 4 to
// the centre at 12 and value 8 to 18. The outer ring keeps its defaults, which the identity test
// needs to be 0.
Conv5x5 kernel_of(std::initializer_list<int> centre3x3, int scale = 1, int offset = 0) {
  Conv5x5 k;
  k.scale = scale;
  k.offset = offset;
  int i = 0;
  for (int v : centre3x3) {
    k.weights[(i / 3 + 1) * 5 + i % 3 + 1] = v;
    ++i;
  }
  return k;
}

// The value every path must give: the correlation with clamped coordinates,
// divided by the scale rounding halves upward, plus the offset, clamped.
std::uint8_t expected_at(const Plane8T& src, const Conv5x5& k, int y, int x) {
  std::int64_t sum = 0;
  for (int i = 0; i < 25; ++i) {
    const int sy = std::clamp(y + i / 5 - 2, 0, src.rows - 1), sx = std::clamp(x + i % 5 - 2, 0, src.cols - 1);
    sum += std::int64_t{std::clamp(k.weights[i], -999, 999)} * src.at(sy, sx);
  }
  // The sign of the scale moves to the sum, so the division below has a positive divisor and
  // halves still round upward when the scale is negative.
  const std::int64_t a = std::abs(std::int64_t{k.scale});
  const std::int64_t signed_sum = k.scale < 0 ? -sum : sum;
  // Integer division would truncate toward zero, which is wrong for negative sums. With a = 4 and
  // a sum of -3, (-3 + 2) / 4 is -0.25, and floor gives -1 where truncation would give 0.
  const auto q = static_cast<std::int64_t>(std::floor(static_cast<double>(signed_sum + a / 2) / static_cast<double>(a)));
  // The offset is added after the rounding and before the clamp, so it can lift a negative
  // quotient back into range.
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(q + k.offset, 0, 255));
}

std::vector<std::uint8_t> run(Plane8T& src, const Conv5x5& k, IRect rect = {}) {
  if (rect.empty()) rect = {0, 0, src.rows, src.cols};
  Plane8T dst(rect.height(), rect.width(), 99);
  std::string error;
  EXPECT_TRUE(convolve5x5_u8(src.view(), dst.view(), rect, k, &error)) << error;
  return dst.pixels();
}

TEST(Convolve5x5, each_path_gives_the_rounded_correlation) {
  Conv5x5 ones;
  std::fill(std::begin(ones.weights), std::end(ones.weights), 1);
  ones.scale = 25;
  Conv5x5 binomial;
  const int row[5] = {1, 4, 6, 4, 1};
  for (int i = 0; i < 25; ++i) binomial.weights[i] = row[i / 5] * row[i % 5];
  binomial.scale = 256;
  // The lopsided weights tell a correlation from a convolution, which would turn the kernel by 180
  // degrees. The two far corners also make the window use its full reach.
  Conv5x5 mixed = kernel_of({-3, 7, 0, 12, -40, 5, 9, 0, -2}, -6, 17);
  mixed.weights[0] = 900;
  mixed.weights[24] = -5000;  // acts as -999
  // The two flags are the plan expected for the kernel; when both are false neither shortcut
  // applies.
  struct Case {
    const char* name;
    Conv5x5 kernel;
    bool separable, small;
  } cases[] = {
      {"box 5 x 5 over 25", ones, true, false},
      {"1 2 1 / 2 4 2 / 1 2 1 over 16", kernel_of({1, 2, 1, 2, 4, 2, 1, 2, 1}, 16), false, true},
      {"binomial 5 x 5: separable but too wide", binomial, false, false},
      {"mixed with clamped weights and a negative scale", mixed, false, false},
      {"sharpen with offset", kernel_of({0, -1, 0, -1, 5, -1, 0, -1, 0}, 1, 20), false, true},
      {"rank one of ten taps", [] {
         Conv5x5 k;
         // Three non-zero rows times four non-zero columns give 12 non-zero weights. The kernel is
         // a product of two vectors, yet it is expected to plan as small and not as separable.
         const int r[5] = {1, -2, 0, 2, 1}, c[5] = {0, 1, 3, 1, 0};
         for (int i = 0; i < 25; ++i) k.weights[i] = c[i / 5] * r[i % 5];
         k.scale = 7;
         return k;
       }(), false, true},
  };
  Plane8T src(23, 31);
  src.fill([](int y, int x) { return busy_sample(y, x, 21); });
  for (const Case& c : cases) {
    const Conv5x5Plan plan = plan_conv5x5(c.kernel, true);
    EXPECT_EQ(plan.separable, c.separable) << c.name;
    EXPECT_EQ(plan.small, c.small) << c.name;
    const auto got = run(src, c.kernel);
    for (int y = 0; y < src.rows; ++y)
      for (int x = 0; x < src.cols; ++x)
        ASSERT_EQ(got[static_cast<std::size_t>(y * src.cols + x)], expected_at(src, c.kernel, y, x))
            << c.name << " at " << y << "," << x;
    // The rect has 15 rows and 23 columns, so 23 below is its row width and only happens to equal
    // the row count of the plane; 31 is the width of the plane.
    const auto part = run(src, c.kernel, {4, 6, 19, 29});
    for (int y = 4; y < 19; ++y)
      for (int x = 6; x < 29; ++x)
        ASSERT_EQ(part[static_cast<std::size_t>((y - 4) * 23 + x - 6)], got[static_cast<std::size_t>(y * 31 + x)]);
  }
}

TEST(Convolve5x5, identity_zero_and_rounding_edge_cases) {
  Plane8T src(6, 6);
  src.fill([](int y, int x) { return busy_sample(y, x); });
  EXPECT_EQ(run(src, kernel_of({0, 0, 0, 0, 1, 0, 0, 0, 0})), src.pixels());
  EXPECT_EQ(run(src, kernel_of({0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 10)), std::vector<std::uint8_t>(36, 10));
  EXPECT_EQ(run(src, kernel_of({0, 0, 0, 0, -1, 0, 0, 0, 0}, -1, 0)), src.pixels());

  // With a single sample of 1 and only the centre weight set, the sum is that weight itself, so
  // the table tests nothing but division and offset. For 10 over -4 the sum becomes -10, (-10 + 2)
  // / 4 is -2, and the offset 10 gives 8.
  Plane8T one(1, 1, 1);
  struct Case {
    int centre, scale, offset, expected;
  } cases[] = {
      {5, 2, 10, 13},   // 2.5 rounds up to 3
      {-5, 2, 10, 8},   // -2.5 rounds up to -2
      {10, -4, 10, 8},  // a negative scale flips the sign
      {2, 4, 0, 1},     // 0.5 rounds up
      {-2, 4, 0, 0},    // -0.5 rounds up to 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(run(one, kernel_of({0, 0, 0, 0, c.centre, 0, 0, 0, 0}, c.scale, c.offset))[0], c.expected)
        << c.centre << "/" << c.scale;
  std::string error;
  Plane8T dst(6, 6, 3);
  // A zero scale must be refused before the output is touched, so dst keeps its 3s.
  EXPECT_FALSE(convolve5x5_u8(src.view(), dst.view(), {0, 0, 6, 6}, kernel_of({1}, 0), &error));
  EXPECT_EQ(error, "the Custom scale cannot be 0");
  EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(36, 3));
}

TEST(Convolve5x5, deep_planes_scale_the_offset_to_16_bits) {
  Plane16T src(5, 7);
  src.fill([](int y, int x) { return static_cast<std::uint16_t>(busy_sample(y, x) * 200); });
  Plane16T out(5, 7);
  ASSERT_TRUE(convolve5x5_u16(src.view(), out.view(), {0, 0, 5, 7}, kernel_of({0, 0, 0, 0, 1, 0, 0, 0, 0}, 1, 1), nullptr));
  for (std::size_t i = 0; i < out.pixels().size(); ++i)
    EXPECT_EQ(out.pixels()[i], std::min(src.pixels()[i] + 257, 65535));
  Plane16T blur(5, 7);
  ASSERT_TRUE(convolve5x5_u16(src.view(), blur.view(), {0, 0, 5, 7}, kernel_of({1, 2, 1, 2, 4, 2, 1, 2, 1}, 16), nullptr));
  std::int64_t sum = 0;
  // Index 4 is the centre at row 2, column 3; odd indices are its sides and even ones its corners.
  // Adding 8, half the scale, rounds the quotient to nearest.
  for (int i = 0; i < 9; ++i) sum += std::int64_t{(i == 4 ? 4 : (i % 2 ? 2 : 1))} * src.at(1 + i / 3, 2 + i % 3);
  EXPECT_EQ(blur.at(2, 3), (sum + 8) / 16);
}

}  // namespace
}  // namespace photodoc::fast
