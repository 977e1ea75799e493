/*
 * Checks the filters that turn raw depth or disparity samples into planes where near is 1 and far
 * is 0. The maps are small enough to work out by hand; they go through a filter call, and the
 * samples, the size or the error text are then compared. A hole is a non-finite sample: it stays a
 * hole through resampling and reciprocals, while normalisation and the 8- and 16-bit planes turn
 * it into 0. The pipeline tests start from a raw map and check the final samples or the refusal.
 */
#include "raster-engine/filters/depth_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace photodoc::depth {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Samples are row-major and go in unchecked, so the refusal tests can build a broken map such as 2
// x 2 with three samples.
DepthMapData map_of(std::int32_t rows, std::int32_t cols, std::vector<float> samples, bool disparity) {
  DepthMapData m;
  m.rows = rows;
  m.cols = cols;
  m.samples = std::move(samples);
  m.isDisparity = disparity;
  return m;
}

// A sample v becomes (v - lo) / (hi - lo) clipped to 0..1, with lo and hi read at the two
// percentiles. For disparity 0, 1, 2, 4 at 0 and 100 that sends 1 to 0.25; depth is turned round,
// so 1 becomes 0.75, and invert turns it once more. When lo equals hi there is nothing to divide
// by, and 0.5 is expected.
TEST(DepthMap, normalisation_puts_near_at_one_between_the_percentiles) {
  struct Case {
    const char* what;
    std::vector<float> samples;
    bool disparity;
    bool invert;
    double low, high;
    std::vector<float> expected;
  } cases[] = {
      {"equal samples", {3, 3, 3, 3}, false, false, 1, 99, {0.5f, 0.5f, 0.5f, 0.5f}},
      {"equal samples inverted", {3, 3, 3, 3}, true, true, 1, 99, {0.5f, 0.5f, 0.5f, 0.5f}},
      {"disparity keeps its sense", {0, 1, 2, 4}, true, false, 0, 100, {0, 0.25f, 0.5f, 1}},
      {"depth is reversed", {0, 1, 2, 4}, false, false, 0, 100, {1, 0.75f, 0.5f, 0}},
      {"depth inverted keeps its sense", {0, 1, 2, 4}, false, true, 0, 100, {0, 0.25f, 0.5f, 1}},
      {"holes become 0", {kNaN, 2, kInf, 4}, true, false, 0, 100, {0, 0, 0, 1}},
      // 25th and 75th percentile of 0, 1, 2, 4 are 0.75 and 2.5.
      {"outside the percentiles clips", {0, 1, 2, 4}, true, false, 25, 75,
       {0, 0.25f / 1.75f, 1.25f / 1.75f, 1}},
  };
  // The 25..75 case interpolates between sorted samples: position 0.25 x 3 = 0.75 gives 0.75, and
  // 0.75 x 3 = 2.25 gives 2 + 0.25 x 2 = 2.5.
  for (const Case& c : cases) {
    DepthMapData m = map_of(2, 2, c.samples, c.disparity);
    PipelineOptions o;
    o.lowPercentile = c.low;
    o.highPercentile = c.high;
    o.invert = c.invert;
    std::string error;
    ASSERT_TRUE(normalize(m, o, &error)) << c.what << ": " << error;
    // The flag is set for depth input too, since the samples now count as disparity.
    EXPECT_TRUE(m.isDisparity) << c.what;
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(m.samples[i], c.expected[i], 1e-6) << c.what << " " << i;
  }
}

TEST(DepthMap, normalisation_refuses_bad_maps_and_percentiles) {
  struct Case {
    DepthMapData map;
    double low, high;
    const char* message;
  } cases[] = {
      {map_of(2, 2, {1, 2, 3}, true), 1, 99, "normalize: the map is empty or its size does not match"},
      {map_of(0, 0, {}, true), 1, 99, "normalize: the map is empty or its size does not match"},
      {map_of(1, 2, {1, 2}, true), 50, 50, "normalize: the percentiles must satisfy 0 <= low < high <= 100"},
      {map_of(1, 2, {1, 2}, true), -1, 99, "normalize: the percentiles must satisfy 0 <= low < high <= 100"},
      {map_of(1, 2, {1, 2}, true), 1, 100.5, "normalize: the percentiles must satisfy 0 <= low < high <= 100"},
      {map_of(1, 2, {kNaN, -kInf}, true), 1, 99, "normalize: the map has no finite sample"},
  };
  for (Case& c : cases) {
    PipelineOptions o;
    o.lowPercentile = c.low;
    o.highPercentile = c.high;
    std::string error;
    EXPECT_FALSE(normalize(c.map, o, &error));
    EXPECT_EQ(error, c.message);
  }
  // -7 marks a value that percentiles has not written: without a finite sample it returns false
  // and lo keeps its old value.
  float lo = -7, hi = -7;
  const float holes[] = {kNaN, kNaN};
  EXPECT_FALSE(percentiles(holes, 2, lo, hi, 1, 99));
  EXPECT_EQ(lo, -7);
  const float one[] = {kNaN, 5, kInf};
  ASSERT_TRUE(percentiles(one, 3, lo, hi, 1, 99));
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(hi, 5);
}

TEST(DepthMap, bilinear_resampling_uses_pixel_centres_and_keeps_holes_until_the_pipeline_clamps) {
  std::vector<float> out;
  ASSERT_TRUE(resample_bilinear(map_of(1, 1, {0.25f}, true), 3, 5, out));
  EXPECT_EQ(out, std::vector<float>(15, 0.25f));

  // Two columns to four: centres at -0.25, 0.25, 0.75, 1.25 clamp to 0, 0.25, 0.75, 1.
  ASSERT_TRUE(resample_bilinear(map_of(1, 2, {0, 1}, true), 1, 4, out));
  // Target column x has its centre at (x + 0.5) x 2 / 4 - 0.5, so x = 1 gives 0.25. The expected
  // numbers are exact in binary, which allows == here.
  EXPECT_EQ(out, (std::vector<float>{0, 0.25f, 0.75f, 1}));

  // Source and target have the same size, so out[1] falls right on the finite sample. The hole
  // beside it must not leak in, although NaN times a weight of 0 is still NaN.
  ASSERT_TRUE(resample_bilinear(map_of(1, 2, {kNaN, 1}, true), 1, 2, out));
  EXPECT_TRUE(std::isnan(out[0]));
  EXPECT_EQ(out[1], 1);

  std::string error;
  EXPECT_FALSE(resample_bilinear(map_of(1, 1, {}, true), 2, 2, out, &error));
  EXPECT_EQ(error, "resample_bilinear: invalid source map");
  EXPECT_FALSE(resample_bilinear(map_of(1, 1, {1}, true), 0, 2, out, &error));
  EXPECT_EQ(error, "resample_bilinear: the target size must be positive");

  // Holes in the normalised map are 0 already; the pipeline's clamp leaves nothing outside 0..1.
  DepthMapData m = map_of(1, 2, {kNaN, 4}, false);
  PipelineOptions o;
  ASSERT_TRUE(depth_pipeline(m, 2, 4, nullptr, o, out, &error)) << error;
  // Both comparisons are false for NaN, so a surviving hole would fail here as well.
  for (float v : out) EXPECT_TRUE(v >= 0 && v <= 1) << v;
}

TEST(DepthMap, default_upsampling_rules_follow_the_size_ratio_and_the_megapixels) {
  // The expected radii fit twice the larger side ratio, brought up to a whole even number and held
  // to 4..64: 4032 / 256 = 15.75 leads to 32, and 6000 / 518 = 11.6 to 24. An empty map has no
  // ratio and gets the lower limit 4.
  struct Case {
    std::int32_t mapRows, mapCols, guideRows, guideCols;
    int radius, subsample;
  } cases[] = {
      {192, 256, 3024, 4032, 32, 4},  // 12.2 megapixels
      {518, 518, 4000, 6000, 24, 4},
      {100, 100, 100, 100, 4, 1},
      {10, 10, 5000, 1000, 64, 2},    // 500 x ratio, capped
      {0, 0, 100, 100, 4, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(default_upsample_radius(c.mapRows, c.mapCols, c.guideRows, c.guideCols), c.radius)
        << c.mapCols << "x" << c.mapRows;
    // Takes columns before rows, the other way round from default_upsample_radius.
    EXPECT_EQ(default_upsample_subsample(c.guideCols, c.guideRows), c.subsample) << c.guideCols;
  }
}

TEST(DepthMap, guided_upsampling_uses_the_default_rules_and_clamps) {
  // A step guide: the refined map follows the guide's edge closer than bilinear does.
  const std::int32_t w = 64, h = 16;
  std::vector<float> guide(static_cast<std::size_t>(w) * h);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) guide[static_cast<std::size_t>(y) * w + x] = x < 37 ? 0.1f : 0.9f;
  // Both map rows step from 0 to 1 at column 4, which is x = 32 once eight columns become 64. The
  // guide steps at x = 37, so the two edges lie five pixels apart.
  DepthMapData m = map_of(2, 8, {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}, true);
  const fast::ConstPlaneF g(guide.data(), w, h, w);
  std::vector<float> refined, expected;
  std::string error;
  // The zeros in first and third place ask for the default radius and subsample; the direct filter
  // call below spells them out as 16 and 1.
  ASSERT_TRUE(guided_upsample(m, g, {0, 0.001, 0, 1}, refined, &error)) << error;
  // Same as the guided filter with the default radius (2 x max(8, 2) = 16) and subsample min(1, 8) = 1.
  ASSERT_TRUE(resample_bilinear(m, h, w, expected));
  std::vector<float> filtered(expected.size());
  ASSERT_TRUE(fast::guided_filter(g, fast::ConstPlaneF(expected.data(), w, h, w), {16, 0.001, 1, 1},
                                  fast::PlaneF{filtered.data(), w, h, w}, &error));
  for (std::size_t i = 0; i < filtered.size(); ++i) {
    EXPECT_EQ(refined[i], std::clamp(filtered[i], 0.0f, 1.0f)) << i;
    EXPECT_TRUE(refined[i] >= 0 && refined[i] <= 1);
  }

  EXPECT_FALSE(guided_upsample(m, fast::ConstPlaneF(guide.data(), w, h, w - 1), {}, refined, &error));
  EXPECT_EQ(error, "guided_upsample: invalid guide plane");
  EXPECT_FALSE(guided_upsample(map_of(2, 2, {1}, true), g, {}, refined, &error));
  EXPECT_EQ(error, "guided_upsample: invalid source map");
}

TEST(DepthMap, the_pipeline_refuses_a_guide_of_another_size_instead_of_scaling_bilinearly) {
  std::vector<float> guide(20 * 10, 0.5f);
  const fast::ConstPlaneF g(guide.data(), 20, 10, 20);
  PipelineOptions o;
  o.refineEdges = true;
  std::vector<float> out;
  std::string error;
  DepthMapData m = map_of(1, 2, {1, 2}, true);
  EXPECT_FALSE(depth_pipeline(m, 10, 21, &g, o, out, &error));
  EXPECT_EQ(error, "depth pipeline: the guide is not the target size");
  // Zero rows do not match the guide either, yet the size message wins: the target is checked
  // first.
  EXPECT_FALSE(depth_pipeline(m, 0, 21, &g, o, out, &error));
  EXPECT_EQ(error, "depth pipeline: the target size must be positive");
  // Refinement off: the guide is not looked at.
  o.refineEdges = false;
  m = map_of(1, 2, {1, 2}, true);
  EXPECT_TRUE(depth_pipeline(m, 10, 21, &g, o, out, &error)) << error;
  EXPECT_EQ(out.size(), 210u);
}

// The codes follow the EXIF orientation numbers. 5 to 8 swap rows and columns: for 6 the first
// upright row is the left column read from the bottom, 3 then 0. The codes 0 and 9 leave the map
// as it is and still succeed.
TEST(DepthMap, orientations_turn_the_map_upright) {
  // Source 2 rows x 3 cols: 0 1 2 / 3 4 5.
  struct Case {
    int orientation;
    std::int32_t rows, cols;
    std::vector<float> upright;
  } cases[] = {
      {1, 2, 3, {0, 1, 2, 3, 4, 5}}, {2, 2, 3, {2, 1, 0, 5, 4, 3}}, {3, 2, 3, {5, 4, 3, 2, 1, 0}},
      {4, 2, 3, {3, 4, 5, 0, 1, 2}}, {5, 3, 2, {0, 3, 1, 4, 2, 5}}, {6, 3, 2, {3, 0, 4, 1, 5, 2}},
      {7, 3, 2, {5, 2, 4, 1, 3, 0}}, {8, 3, 2, {2, 5, 1, 4, 0, 3}}, {0, 2, 3, {0, 1, 2, 3, 4, 5}},
      {9, 2, 3, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    DepthMapData m = map_of(2, 3, {0, 1, 2, 3, 4, 5}, true);
    ASSERT_TRUE(apply_orientation(m, c.orientation));
    EXPECT_EQ(m.rows, c.rows) << c.orientation;
    EXPECT_EQ(m.cols, c.cols) << c.orientation;
    EXPECT_EQ(m.samples, c.upright) << c.orientation;
  }
  DepthMapData broken = map_of(2, 3, {0}, true);
  EXPECT_FALSE(apply_orientation(broken, 6));
}

TEST(DepthMap, planes_round_halves_away_and_luma_weights_the_channels) {
  const float values[] = {0, 0.25f, 0.001f, 0.5f, 1, 2, -1, kNaN};
  Plane8 p8;
  ASSERT_TRUE(to_plane8(values, 2, 4, p8));
  // 0.25 x 255 = 63.75 rounds to 64, and 0.5 x 255 = 127.5 goes up to 128. Values beyond 0..1
  // clip, and NaN becomes 0.
  const std::uint8_t want8[] = {0, 64, 0, 128, 255, 255, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p8.row(i / 4)[i % 4], want8[i]) << i;
  Plane16 p16;
  ASSERT_TRUE(to_plane16(values, 2, 4, p16));
  EXPECT_EQ(p16.row(0)[3], 32768);
  EXPECT_EQ(p16.row(1)[0], 65535);
  EXPECT_EQ(p16.row(1)[3], 0);
  EXPECT_FALSE(to_plane8(nullptr, 1, 1, p8));
  EXPECT_FALSE(to_plane8(values, 0, 1, p8));

  // Two rows of two pixels with a stride of 8 bytes; the two trailing 9s lie outside the image.
  // Alpha has no effect: blue with alpha 0 still gives 0.114.
  const std::uint8_t rgba[] = {255, 0, 0, 7, 0, 255, 0, 7, 0, 0, 255, 0, 255, 255, 255, 255, 9, 9};
  std::vector<float> luma;
  ASSERT_TRUE(rgba_luma(rgba, 2, 2, 8, luma));
  EXPECT_NEAR(luma[0], 0.299f, 1e-6);
  EXPECT_NEAR(luma[1], 0.587f, 1e-6);
  EXPECT_NEAR(luma[2], 0.114f, 1e-6);
  EXPECT_NEAR(luma[3], 1.0f, 1e-6);
  EXPECT_FALSE(rgba_luma(rgba, 2, 2, 7, luma));
}

TEST(DepthMap, reciprocals_turn_non_positive_samples_into_holes) {
  DepthMapData m = map_of(1, 5, {2, 0, -1, kInf, 1e-30f}, false);
  // The second argument is a floor for the divisor: 1e-30 is raised to 1e-3 and gives 1000 rather
  // than a huge number. Zero, negative and infinite depths turn into NaN.
  to_disparity(m, 1e-3f);
  EXPECT_TRUE(m.isDisparity);
  EXPECT_EQ(m.samples[0], 0.5f);
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(std::isnan(m.samples[i])) << i;
  EXPECT_NEAR(m.samples[4], 1000.0f, 1e-3);
  to_depth(m, 0);
  EXPECT_FALSE(m.isDisparity);
  EXPECT_EQ(m.samples[0], 2.0f);
  // Computes 1 - v without clamping, so 2 becomes -1, and a hole stays a hole.
  invert(m);
  EXPECT_EQ(m.samples[0], -1.0f);
  EXPECT_TRUE(std::isnan(m.samples[1]));
}

}  // namespace
}  // namespace photodoc::depth
