// Tone and HSL curves baked into strips, and the colour-wheel numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raw/raw_engine.h"

using namespace korvi::raw;

namespace {

// Reads the red channel of a baked strip, where texel u of 1024 stands for the position u / 1023.
// The tests look at curves in three forms: evaluated straight from their points, baked into float
// samples, and packed into half-float strip images.
float strip_value(const HeskImageRef& strip, int u, int row = 0) {
  return HeskHalfToFloat(strip->row(row)[std::size_t(u) * 4]);
}

TEST(ToneCurves, the_tone_curve_is_a_hermite_spline_through_its_points) {
  const float id_x[2] = {0, 1}, id_y[2] = {0, 1};
  const HeskImageRef identity = HeskCurveLUTImage(id_x, id_y, 2);
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->width(), 1024);
  EXPECT_EQ(identity->height(), 1);
  // Exact equality holds because the expected value takes the same trip through a half float.
  for (int u : {0, 1, 511, 1023}) EXPECT_EQ(strip_value(identity, u), HeskHalfToFloat(HeskFloatToHalf(u / 1023.0f)));
  const float inv_y[2] = {1, 0};
  for (float x : {0.0f, 0.25f, 0.9f}) EXPECT_NEAR(HeskEvalToneCurve(id_x, inv_y, 2, x), 1 - x, 1e-6);
  // Fewer than two points: unchanged; overshoot is clamped in the strip only.
  EXPECT_EQ(HeskEvalToneCurve(id_x, id_y, 1, 0.3f), 0.3f);
  EXPECT_EQ(HeskEvalToneCurve(nullptr, nullptr, 5, 0.3f), 0.3f);
  EXPECT_EQ(HeskCurveLUTImage(id_x, id_y, 1), nullptr);
  const float sx[4] = {0, 0.1f, 0.2f, 1}, sy[4] = {0, 0.9f, 1.0f, 1.0f};
  // The curve still rises as it reaches (0.2, 1), so the spline swings above 1 before it returns
  // to 1 at the end. Texel 409 is this same position, 0.4 * 1023 = 409.2, and there the strip
  // holds 1.
  EXPECT_GT(HeskEvalToneCurve(sx, sy, 4, 0.4f), 1.0f);
  EXPECT_EQ(strip_value(HeskCurveLUTImage(sx, sy, 4), 409), 1.0f);
}

TEST(ToneCurves, hsl_curves_are_monotone_and_wrap_around_the_hue_circle) {
  float out[1024];
  const float one_x[1] = {0.5f}, one_y[1] = {0.7f};
  HeskBakeHSLCurve(one_x, one_y, 1, true, out);
  for (int u : {0, 300, 1023}) EXPECT_FLOAT_EQ(out[u], 0.7f);
  // Lightness to saturation: flat outside its points, no overshoot between.
  const float lx[2] = {0.2f, 0.8f}, ly[2] = {0.5f, 0.9f};
  HeskBakeHSLCurve(lx, ly, 2, false, out);
  EXPECT_FLOAT_EQ(out[100], 0.5f);
  EXPECT_FLOAT_EQ(out[900], 0.9f);
  // The points sit at 0.2 * 1023 = 204.6 and 0.8 * 1023 = 818.4, so 205 to 817 are the samples
  // between them.
  for (int u = 205; u < 818; ++u) {
    ASSERT_GE(out[u], 0.5f);
    ASSERT_LE(out[u], 0.9f);
    ASSERT_GE(out[u], out[u - 1]);
  }
  // A second point within 2^-9 of the first is dropped.
  const float close_x[2] = {0.5f, 0.501f}, close_y[2] = {0.2f, 0.9f};
  // The gap of 0.001 is under 2^-9, about 0.00195. Only the first point remains, and its 0.2 fills
  // the strip to the end.
  HeskBakeHSLCurve(close_x, close_y, 2, false, out);
  EXPECT_FLOAT_EQ(out[1023], 0.2f);
  // A periodic curve joins its ends.
  const float px[2] = {0.1f, 0.6f}, py[2] = {0.3f, 0.7f};
  HeskBakeHSLCurve(px, py, 2, true, out);
  EXPECT_NEAR(out[0], out[1023], 1e-6);
}

TEST(ToneCurves, packed_curves_fill_the_six_rows) {
  std::vector<float> samples(6144);
  // The packing is a count followed by that many x, y pairs, curve after curve. Here the first row
  // gets one point of height 0.6, and the five rows without data get the neutral 0.5.
  const float one[] = {1, 0.5f, 0.6f};
  EXPECT_TRUE(HeskBakeHSLCurves(one, 3, samples.data()));
  EXPECT_FLOAT_EQ(samples[10], 0.6f);
  for (int row = 1; row < 6; ++row) EXPECT_FLOAT_EQ(samples[std::size_t(row) * 1024 + 7], 0.5f);
  // A count that promises more pairs than follow is cut to what is there.
  const float promise[] = {10, 0.1f, 0.4f, 0.5f, 0.6f, 0.9f, 0.4f};
  EXPECT_TRUE(HeskBakeHSLCurves(promise, 7, samples.data()));
  const float neutral[] = {0, 0, 1, 0.5f, 0.5f};
  // Two empty curves and one point at the neutral 0.5 change nothing, hence false. The samples are
  // still good for building a strip.
  EXPECT_FALSE(HeskBakeHSLCurves(neutral, 5, samples.data()));
  const HeskImageRef strip = HeskHSLCurvesLUTImage(samples.data());
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->height(), 6);
}

TEST(ToneCurves, colour_wheel_numbers_are_clamped_and_defaulted) {
  HeskColorWheels w;
  // Four x, four y, four luma, four sat, then three ranges. Numbers out of bounds are clamped,
  // while NaN takes the field's default: 0 for y, 1 for sat, 0.22 for the second range.
  const float numbers[19] = {2, -2, 0.5f, 0, NAN, 0, 0, 0.3f, 5, 0, 0, 0, 9, -1, NAN, 1, 0.01f, NAN, 0.3f};
  HeskColorWheelsFromArray(numbers, 19, &w);
  EXPECT_EQ(w.x[0], 1.0f);
  EXPECT_EQ(w.x[1], -1.0f);
  EXPECT_EQ(w.y[0], 0.0f);
  EXPECT_EQ(w.luma[0], 2.0f);
  EXPECT_EQ(w.sat[0], 4.0f);
  EXPECT_EQ(w.sat[1], 0.0f);
  EXPECT_EQ(w.sat[2], 1.0f);
  EXPECT_FLOAT_EQ(w.range[0], 0.05f);
  EXPECT_FLOAT_EQ(w.range[1], 0.22f);
  EXPECT_FLOAT_EQ(w.range[2], 0.3f);
  // Sixteen numbers end before the ranges, which then return to their defaults: 0.12 replaces the
  // 0.05 left by the previous call.
  HeskColorWheelsFromArray(numbers, 16, &w);
  EXPECT_FLOAT_EQ(w.range[0], 0.12f);
  HeskColorWheels copy;
  HeskCopyColorWheels(w, &copy);
  EXPECT_EQ(copy.sat[0], w.sat[0]);
  // A null destination is accepted and nothing is copied.
  HeskCopyColorWheels(w, nullptr);
}

}  // namespace
