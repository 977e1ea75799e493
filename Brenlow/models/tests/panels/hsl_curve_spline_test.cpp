// The HSL Curves palette's evaluation: the monotone spline through the
// points, the hue axis's wrap, the spacing rule, the lookup tables and the
// hue, saturation and luminance histograms of a composite.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Brenlow/models/adjustments/hsl_curve_spline.h"

namespace brenlow {
namespace {

using M = WexoHSLCurveMode;

TEST(HSLCurveSpline, samples_pass_through_their_knots_and_stay_monotone_without_overshoot) {
  // Knots on the sample grid, rising then falling, on an open axis.
  const std::vector<WexoHSLCurvePoint> knots = {{0, 0.1}, {51 / 255.0, 0.3}, {102 / 255.0, 0.9}, {204 / 255.0, 0.2}, {1, 0.25}};
  const std::vector<double> s = hslCurveSamples(M::lumVsSat, knots);
  ASSERT_EQ(s.size(), 256u);
  for (const WexoHSLCurvePoint& k : knots) EXPECT_NEAR(s[static_cast<std::size_t>(std::lround(k.x * 255))], k.y, 1e-9);
  for (std::size_t k = 0; k + 1 < knots.size(); ++k) {
    const auto a = static_cast<std::size_t>(std::lround(knots[k].x * 255));
    const auto b = static_cast<std::size_t>(std::lround(knots[k + 1].x * 255));
    const double lo = std::min(knots[k].y, knots[k + 1].y), hi = std::max(knots[k].y, knots[k + 1].y);
    for (std::size_t j = a; j <= b; ++j) {
      EXPECT_GE(s[j], lo - 1e-12) << "overshoot below at " << j;
      EXPECT_LE(s[j], hi + 1e-12) << "overshoot above at " << j;
      if (j > a) {
        if (knots[k + 1].y >= knots[k].y) EXPECT_GE(s[j], s[j - 1] - 1e-12) << "not monotone at " << j;
        else EXPECT_LE(s[j], s[j - 1] + 1e-12) << "not monotone at " << j;
      }
    }
  }
}

TEST(HSLCurveSpline, a_hue_curve_wraps_across_red_and_open_axes_extend_flat) {
  // 0.95 and 0.05 lie 0.1 apart across x 1/0: the curve joins them there.
  const std::vector<double> hue = hslCurveSamples(M::hueVsSat, {{0.95, 0.8}, {0.05, 0.2}});
  EXPECT_GT(hue[0], 0.2);
  EXPECT_LT(hue[0], 0.8);
  EXPECT_NEAR(hue[0], hue[255], 0.02) << "x 0 and x 1 are the same hue";
  // In the middle of the axis the curve runs between the shifted copies, far from both knots' blend.
  EXPECT_NEAR(hue[128], 0.5, 0.35);
  const std::vector<double> open = hslCurveSamples(M::lumVsSat, {{0.95, 0.8}, {0.05, 0.2}});
  EXPECT_DOUBLE_EQ(open[0], 0.2);
  EXPECT_DOUBLE_EQ(open[255], 0.8);
  EXPECT_LT(open[128], open[200]) << "open axes rise across the middle";

  struct Case {
    const char* name;
    M mode;
    std::vector<WexoHSLCurvePoint> points;
    double expected;
  };
  const Case flat[] = {
      {"an empty curve is neutral", M::hueVsHue, {}, 0.5},
      {"one point is constant on a hue axis", M::hueVsSat, {{0.5, 0.8}}, 0.8},
      {"one point is constant on an open axis", M::lumVsSat, {{0.5, 0.8}}, 0.8},
      {"a second point within 1/512 takes no part", M::satVsSat, {{0.5, 0.3}, {0.5 + 1 / 600.0, 0.9}}, 0.3},
  };
  for (const Case& c : flat) {
    const std::vector<double> s = hslCurveSamples(c.mode, c.points);
    for (double v : s) ASSERT_NEAR(v, c.expected, 1e-12) << c.name;
  }
}

TEST(HSLCurveSpline, lookup_tables_hold_hue_shifts_then_gains) {
  WexoHSLCurveSet curves;
  std::vector<float> tables = hslCurveLookupTables(curves);
  ASSERT_EQ(tables.size(), 1536u);
  for (std::size_t i = 0; i < 256; ++i) ASSERT_EQ(tables[i], 0.0f);
  for (std::size_t i = 256; i < 1536; ++i) ASSERT_EQ(tables[i], 1.0f);
  EXPECT_TRUE(hslCurvesAreIdentity(curves));
  curves[0] = {{0.5, 1.0}};  // +90 degrees everywhere
  curves[4] = {{0.5, 0.0}};  // saturation gone
  tables = hslCurveLookupTables(curves);
  EXPECT_FLOAT_EQ(tables[10], 64.0f);
  EXPECT_FLOAT_EQ(tables[4 * 256 + 10], 0.0f);
  EXPECT_FALSE(hslCurvesAreIdentity(curves));
  // The stored point list comes back as it went, malformed triples skipped.
  std::vector<float> list = hslCurvePointList(curves);
  list.insert(list.end(), {9, 0.5f, 0.5f, 2, 0.25f});
  const WexoHSLCurveSet back = hslCurvesFromPointList(list);
  EXPECT_EQ(back[0], curves[0]);
  EXPECT_EQ(back[4], curves[4]);
  EXPECT_TRUE(back[2].empty());
}

TEST(HSLCurveSpline, histograms_count_hue_in_floating_point_and_skip_grey_and_transparent_pixels) {
  const std::vector<std::uint8_t> pixels = {
      255, 128, 0,   255,  // orange: hue 30 degrees
      0,   0,   255, 255,  // blue: hue 240 degrees
      90,  90,  90,  255,  // grey: no hue, saturation 0
      255, 0,   0,   7,    // too transparent to count
  };
  const WexoHSLHistograms h = accumulateHSLHistograms(pixels.data(), 4, 1);
  std::uint64_t hues = 0, lums = 0;
  for (int i = 0; i < 256; ++i) {
    hues += h.hue[static_cast<std::size_t>(i)];
    lums += h.luminance[static_cast<std::size_t>(i)];
  }
  EXPECT_EQ(hues, 2u);
  EXPECT_EQ(lums, 3u);
  // Integer division would put orange on red's bin 0.
  EXPECT_EQ(h.hue[21], 1u);
  EXPECT_EQ(h.hue[170], 1u);
  EXPECT_EQ(h.saturation[0], 1u);
  EXPECT_EQ(h.luminance[90], 1u);
}

}  // namespace
}  // namespace brenlow
