// Half floats with the develop's rounding and the fast powers the kernels use.

#include "raw/image/pixel_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "raw/raw_engine.h"

using namespace korvi::raw;

namespace {

TEST(PixelMath, floats_become_halves_with_the_develops_rounding) {
  struct Case {
    float in;
    std::uint16_t half;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {1.0f, 0x3C00}, {70000.0f, 0x7BFF}, {65504.0f, 0x7BFF}, {65519.0f, 0x7BFF}, {INFINITY, 0x7BFF},
      {-0.5f, 0},     {nan, 0},           {0.0f, 0},          {-0.0f, 0},
      // Ties go up in magnitude: 1 + 2^-11 lies halfway between two halves.
      {1.0f + 0.00048828125f, 0x3C01},
      {1.0f + 0.00048828125f - 1e-7f, 0x3C00},
      // Subnormal halves from 2^-25 up; below it 0.
      {5.9604644775390625e-8f, 0x0001},   // 2^-24
      {2.98023223876953125e-8f, 0x0001},  // 2^-25 rounds up to the smallest
      {2.9e-8f, 0},
      {6.103515625e-5f, 0x0400},  // smallest normal
  };
  for (const Case& c : cases) EXPECT_EQ(HeskFloatToHalf(c.in), c.half) << c.in;
}

TEST(PixelMath, every_half_reads_back_exactly_and_converts_to_itself) {
  for (std::uint32_t h = 0; h < 0x7C00; ++h) {
    const float f = HeskHalfToFloat(std::uint16_t(h));
    ASSERT_EQ(HeskFloatToHalf(f), h) << h;
  }
  EXPECT_TRUE(std::isinf(HeskHalfToFloat(0x7C00)));
  EXPECT_TRUE(std::isnan(HeskHalfToFloat(0x7E00)));
  EXPECT_EQ(HeskHalfToFloat(0xBC00), -1.0f);
}

TEST(PixelMath, fast_powers_stay_far_below_a_half_float_step) {
  using korvi::raw::fast_pow;
  double worst = 0;
  for (double x = 1e-6; x < 64.0; x *= 1.0137)
    for (float y : {1.0f / 2.4f, 2.4f, 1.0f / 3.0f, 2.2f, 1.0f / 2.2f, 0.5f, 3.0f, -1.0f}) {
      const double want = std::pow(x, double(y));
      worst = std::max(worst, std::fabs(fast_pow(float(x), y) - want) / want);
    }
  // Float rounding of y·log2(x) alone costs a few 1e-6 for large products:
  // far below one half-float step (1e-3).
  EXPECT_LT(worst, 5e-6);
  EXPECT_EQ(fast_pow(0.0f, 2.4f), 0.0f);
  EXPECT_NEAR(korvi::raw::fast_exp2(-3.0f), 0.125f, 1e-9f);
  EXPECT_NEAR(korvi::raw::fast_log2(1024.0f), 10.0f, 1e-6f);
}

}  // namespace
