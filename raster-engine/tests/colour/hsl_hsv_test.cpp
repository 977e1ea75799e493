// RGB to and from HSL and HSV on the colours whose answers are known, the
// run forms agreeing with the pixel forms, and round trips.

#include "raster-colour/hsl_hsv.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace photodoc::fast {
namespace {

// One colour with its expected answers in both models. Hue is a fraction of a turn from 0 up to 1,
// and greys are listed with hue and saturation 0. For (0.2, 0.4, 0.6) the spread is 0.4 and blue
// is largest, so the hue is (4 - 0.2 / 0.4) / 6 = 7/12. HSL saturation is 0.4 / (0.6 + 0.2) = 0.5,
// while HSV saturation is 0.4 / 0.6 = 2/3.
struct Colour {
  float r, g, b;
  float h, s, l;    // HSL
  float hv, sv, v;  // HSV
};

TEST(HslHsv, known_colours_convert_both_ways) {
  const Colour colours[] = {
      {1, 0, 0, 0, 1, 0.5f, 0, 1, 1},
      {0, 1, 0, 1.0f / 3, 1, 0.5f, 1.0f / 3, 1, 1},
      {0, 0, 1, 2.0f / 3, 1, 0.5f, 2.0f / 3, 1, 1},
      {1, 1, 0, 1.0f / 6, 1, 0.5f, 1.0f / 6, 1, 1},
      {1, 0, 1, 5.0f / 6, 1, 0.5f, 5.0f / 6, 1, 1},
      {0.5f, 0.5f, 0.5f, 0, 0, 0.5f, 0, 0, 0.5f},
      {1, 1, 1, 0, 0, 1, 0, 0, 1},
      {0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0.5f, 0.25f, 0.25f, 0, 1.0f / 3, 0.375f, 0, 0.5f, 0.5f},
      {0.2f, 0.4f, 0.6f, 7.0f / 12, 0.5f, 0.4f, 7.0f / 12, 2.0f / 3, 0.6f},
  };
  for (const Colour& c : colours) {
    SCOPED_TRACE(::testing::Message() << c.r << ", " << c.g << ", " << c.b);
    float h, s, l;
    rgb_to_hsl_pixel(&h, &s, &l, c.r, c.g, c.b);
    EXPECT_NEAR(h, c.h, 1e-6f);
    EXPECT_NEAR(s, c.s, 1e-6f);
    EXPECT_NEAR(l, c.l, 1e-6f);
    float r, g, b;
    // The way back starts from the table's values, not the ones just computed, so an error in one
    // direction cannot cancel an error in the other.
    hsl_to_rgb_pixel(&r, &g, &b, c.h, c.s, c.l);
    EXPECT_NEAR(r, c.r, 1e-6f);
    EXPECT_NEAR(g, c.g, 1e-6f);
    EXPECT_NEAR(b, c.b, 1e-6f);
    // From here l holds the HSV value, not the lightness.
    rgb_to_hsv_pixel(&h, &s, &l, c.r, c.g, c.b);
    EXPECT_NEAR(h, c.hv, 1e-6f);
    EXPECT_NEAR(s, c.sv, 1e-6f);
    EXPECT_NEAR(l, c.v, 1e-6f);
    hsv_to_rgb_pixel(&r, &g, &b, c.hv, c.sv, c.v);
    EXPECT_NEAR(r, c.r, 1e-6f);
    EXPECT_NEAR(g, c.g, 1e-6f);
    EXPECT_NEAR(b, c.b, 1e-6f);
  }
}

TEST(HslHsv, grey_takes_any_hue_and_hues_wrap) {
  for (float hue : {0.0f, 0.3f, 0.77f, -2.4f}) {
    float r, g, b;
    hsl_to_rgb_pixel(&r, &g, &b, hue, 0.0f, 0.3f);
    // With zero saturation each channel must be the lightness exactly, whatever the hue, even one
    // outside 0 to 1.
    EXPECT_EQ(r, 0.3f);
    EXPECT_EQ(g, 0.3f);
    EXPECT_EQ(b, 0.3f);
  }
  float a[3], b[3];
  // 1.25, 0.25 and -0.75 are exact in binary, so dropping or adding a whole turn loses nothing and
  // the results can be compared without a tolerance.
  hsl_to_rgb_pixel(&a[0], &a[1], &a[2], 1.25f, 0.8f, 0.4f);
  hsl_to_rgb_pixel(&b[0], &b[1], &b[2], 0.25f, 0.8f, 0.4f);
  EXPECT_EQ(a[0], b[0]);
  EXPECT_EQ(a[1], b[1]);
  EXPECT_EQ(a[2], b[2]);
  hsv_to_rgb_pixel(&a[0], &a[1], &a[2], -0.75f, 0.8f, 0.4f);
  hsv_to_rgb_pixel(&b[0], &b[1], &b[2], 0.25f, 0.8f, 0.4f);
  EXPECT_EQ(a[0], b[0]);
  EXPECT_EQ(a[1], b[1]);
  EXPECT_EQ(a[2], b[2]);
}

TEST(HslHsv, runs_equal_pixels_and_round_trips_hold) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const std::size_t n = 1000;
  std::vector<float> r(n), g(n), b(n), h(n), s(n), l(n), r2(n), g2(n), b2(n);
  for (std::size_t i = 0; i < n; ++i) {
    r[i] = unit(rng);
    g[i] = unit(rng);
    b[i] = unit(rng);
  }
  rgb_to_hsl(r.data(), g.data(), b.data(), h.data(), s.data(), l.data(), n);
  hsl_to_rgb(h.data(), s.data(), l.data(), r2.data(), g2.data(), b2.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    float ph, ps, pl;
    rgb_to_hsl_pixel(&ph, &ps, &pl, r[i], g[i], b[i]);
    ASSERT_EQ(ph, h[i]);
    ASSERT_EQ(ps, s[i]);
    ASSERT_EQ(pl, l[i]);
    ASSERT_GE(h[i], 0.0f);
    // A hue of 1 is the same as 0 and must not appear. Adding 1 to a tiny negative hue such as
    // -1e-9 would round to 1.0f.
    ASSERT_LT(h[i], 1.0f);
    ASSERT_NEAR(r2[i], r[i], 2e-6f);
    ASSERT_NEAR(g2[i], g[i], 2e-6f);
    ASSERT_NEAR(b2[i], b[i], 2e-6f);
    float hv, sv, v, r3, g3, b3;
    rgb_to_hsv_pixel(&hv, &sv, &v, r[i], g[i], b[i]);
    // Exact equality means both conversions must reach the hue by the same rounding, not just
    // closely.
    ASSERT_EQ(hv, h[i]) << "HSL and HSV share the hue";
    hsv_to_rgb_pixel(&r3, &g3, &b3, hv, sv, v);
    ASSERT_NEAR(r3, r[i], 2e-6f);
    ASSERT_NEAR(g3, g[i], 2e-6f);
    ASSERT_NEAR(b3, b[i], 2e-6f);
  }
}

}  // namespace
}  // namespace photodoc::fast
