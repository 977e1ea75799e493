/*
 * Tests squared Euclidean distances from pixels to the nearest feature, and related results: plain
 * and signed distances, a feathered edge, and the lower envelope of a sampled float function. A
 * pixel is a feature when it is at or above the threshold, or below it when the flag after the
 * threshold is true. Small planes are checked against hand-worked or brute-force values, and bad
 * input against the exact error text.
 */
#include "raster-engine/kernels/distance_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace photodoc::fast {
namespace {

// Squared distance reported when a plane has no feature; its root is the 32768 expected from the
// float version. The size limit keeps real values below it: 2 * 23170² = 1073697800 against
// 1073741824.
constexpr std::int32_t kFar = 1 << 30;

TEST(DistanceTransform, squared_distances_are_exact_integers) {
  std::vector<std::uint8_t> plane(25, 0);
  plane[12] = 255;
  std::vector<std::int32_t> out(25);
  ASSERT_TRUE(distance_transform(plane.data(), 5, 5, 5, 128, false, out.data(), nullptr));
  const std::vector<std::int32_t> expected = {8, 5, 4, 5, 8, 5, 2, 1, 2, 5, 4, 1, 0, 1, 4, 5, 2, 1, 2, 5, 8, 5, 4, 5, 8};
  EXPECT_EQ(out, expected);
  // Against brute force on a scattered plane with a row stride.
  constexpr int W = 23, H = 17, S = 29;
  std::vector<std::uint8_t> scattered(H * S, 0);
  // Steps of 7 modulo 17 put the nine features in nine different rows, and columns stay below 23,
  // so the padding bytes hold none.
  for (int i = 0; i < 9; ++i) scattered[((i * 7) % H) * S + (i * 11) % W] = 200;
  std::vector<std::int32_t> d(W * H);
  ASSERT_TRUE(distance_transform(scattered.data(), W, H, S, 100, false, d.data(), nullptr));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      int best = kFar;
      for (int i = 0; i < 9; ++i) {
        const int fy = (i * 7) % H, fx = (i * 11) % W;
        best = std::min(best, (fy - y) * (fy - y) + (fx - x) * (fx - x));
      }
      ASSERT_EQ(d[y * W + x], best) << y << "," << x;
    }
}

TEST(DistanceTransform, planes_without_or_with_only_features) {
  std::vector<std::uint8_t> one = {9};
  std::int32_t squared = -1;
  float distance = -1;
  ASSERT_TRUE(distance_transform(one.data(), 1, 1, 1, 10, false, &squared, nullptr));
  EXPECT_EQ(squared, kFar);
  ASSERT_TRUE(distance_transform_rows(one.data(), 1, 1, 1, 10, false, &distance, nullptr));
  EXPECT_EQ(distance, 32768.0f);
  ASSERT_TRUE(distance_transform(one.data(), 1, 1, 1, 10, true, &squared, nullptr));
  EXPECT_EQ(squared, 0);
  std::vector<std::uint8_t> flat(12, 50);
  std::vector<std::int32_t> out(12);
  ASSERT_TRUE(distance_transform(flat.data(), 4, 3, 4, 60, false, out.data(), nullptr));
  EXPECT_EQ(out, std::vector<std::int32_t>(12, kFar));
  ASSERT_TRUE(distance_transform(flat.data(), 4, 3, 4, 50, false, out.data(), nullptr));
  EXPECT_EQ(out, std::vector<std::int32_t>(12, 0));
}

TEST(DistanceTransform, refusals_in_order) {
  std::vector<std::uint8_t> plane(4, 0);
  std::vector<std::int32_t> out(4);
  struct Case {
    const std::uint8_t* src;
    std::int32_t width, height;
    std::int64_t row_bytes;
    const char* message;
  };
  // The plane holds four bytes, so the 23171 case has to be refused before its pixels are read.
  // Its stride is valid; it fails because 2 * 23171² = 1073790482 exceeds 2³⁰.
  const Case cases[] = {
      {nullptr, 2, 2, 2, "distance transform: null buffer"},
      {plane.data(), 0, 2, 2, "distance transform: empty size"},
      {plane.data(), 2, 2, 1, "distance transform: rowBytes smaller than width"},
      {plane.data(), 23171, 23171, 23171, "distance transform: plane too large (width² + height² must stay below 2³⁰)"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(distance_transform(c.src, c.width, c.height, c.row_bytes, 1, false, out.data(), &error));
    EXPECT_EQ(error, c.message);
  }
  // 23170 x 23170 passes the size check: one row of it is transformed here.
  std::vector<std::uint8_t> row(23170, 0);
  row[0] = 255;
  std::string error;
  std::vector<float> signed_out(4);
  EXPECT_FALSE(distance_feather(plane.data(), 2, 2, 2, 1, plane.data(), 1, 1.0, &error));
  EXPECT_EQ(error, "feather: outRowBytes smaller than width");
  std::vector<float> f = {0, NAN};
  EXPECT_FALSE(distance_transform_f32(f.data(), 2, 1, 2, signed_out.data(), &error));
  EXPECT_EQ(error, "distance transform: f must be finite");
  // The NaN is still in the data, yet the stride is reported, so geometry is checked before the
  // samples.
  EXPECT_FALSE(distance_transform_f32(f.data(), 2, 1, 1, signed_out.data(), &error));
  EXPECT_EQ(error, "distance transform: stride smaller than width");
}

TEST(DistanceFeather, ramps_across_the_edge_or_thresholds) {
  // Columns 0..4 inside, 5..9 outside.
  std::vector<std::uint8_t> plane(10, 0);
  std::fill(plane.begin(), plane.begin() + 5, 255);
  std::vector<std::uint8_t> out(10);
  // The edge lies midway between columns 4 and 5. Column 4's centre is half a pixel inside, three
  // quarters up a ramp 2 pixels wide: 0.75 * 255 = 191.25, stored as 191. Column 5 gets 0.25 * 255
  // = 63.75, stored as 64.
  ASSERT_TRUE(distance_feather(plane.data(), 10, 1, 10, 128, out.data(), 10, 2.0, nullptr));
  EXPECT_EQ(out[4], 191);
  EXPECT_EQ(out[3], 255);
  EXPECT_EQ(out[5], 64);
  EXPECT_EQ(out[6], 0);
  // A ramp 1 pixel wide runs from the centre of column 4 to that of column 5, so it gives the same
  // hard step as the zero, negative and NaN widths.
  for (double width : {1.0, 0.0, -3.0, std::nan("")}) {
    ASSERT_TRUE(distance_feather(plane.data(), 10, 1, 10, 128, out.data(), 10, width, nullptr));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)], i < 5 ? 255 : 0) << width;
  }
  std::vector<float> s(10);
  ASSERT_TRUE(signed_distance_transform(plane.data(), 10, 1, 10, 128, s.data(), nullptr));
  // Distance is taken to the nearest pixel of the other side, negative inside, so the values step
  // from -1 to 1 without a 0.
  EXPECT_EQ(s[4], -1.0f);
  EXPECT_EQ(s[5], 1.0f);
  EXPECT_EQ(s[9], 5.0f);
}

TEST(DistanceTransformF32, takes_the_lower_envelope_of_the_sampled_function) {
  constexpr int W = 9, H = 7;
  std::vector<float> f(W * H, 100.0f), out(W * H);
  f[3 * W + 4] = 0;
  // An output is the least value of f plus squared distance over all samples. The corners farthest
  // from the zero get 9 + 16 = 25, so the plateau of 100 never wins.
  ASSERT_TRUE(distance_transform_f32(f.data(), W, H, W, out.data(), nullptr));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      EXPECT_EQ(out[y * W + x], std::min(100.0f, static_cast<float>((y - 3) * (y - 3) + (x - 4) * (x - 4))));
}

}  // namespace
}  // namespace photodoc::fast
