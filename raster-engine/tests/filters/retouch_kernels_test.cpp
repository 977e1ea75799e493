/*
 * Runs the retouching kernels on small 8-bit planes: skin smoothing, red eye and the frequency
 * split. Smoothing is compared with broad_pass, which builds the expected bytes from the guided
 * filter itself, while the other two use worked values. Planes go in as raw pointers with a
 * stride, and results are mostly read back as packed pixels.
 */
#include "raster-engine/filters/retouch_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "raster-engine/filters/float_planes.h"
#include "raster-engine/filters/guided_filter.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two flat tones, 120 and 180, meet at column 20 under grain of -15 to 14, so samples stay between
// 105 and 194.
Plane8T skin(int rows, int cols) {
  Plane8T p(rows, cols);
  p.fill([](int y, int x) {
    return static_cast<std::uint8_t>(120 + (x > 20 ? 60 : 0) + testing::busy_sample(y, x) % 30 - 15);
  });
  return p;
}

std::vector<std::uint8_t> smooth(Plane8T& src, int radius, double amount, double detail, int threads = 0) {
  Plane8T out(src.rows, src.cols, 3);
  std::string error;
  EXPECT_TRUE(skin_smooth_u8(src.samples.data(), src.stride, out.samples.data(), out.stride, src.cols, src.rows, radius,
                             amount, detail, threads, &error))
      << error;
  return out.pixels();
}

// The broad guided filter of the plane, as bytes.
std::vector<std::uint8_t> broad_pass(Plane8T& src, int radius, double a) {
  OwnedPlaneF p, g;
  EXPECT_TRUE(p.allocate(src.cols, src.rows) && g.allocate(src.cols, src.rows));
  EXPECT_TRUE(u8_to_float(src.samples.data(), src.cols, src.rows, src.stride, p.plane, nullptr, 1.0f / 255));
  // The plane is its own guide, so the filter keeps the edges of the picture it smooths.
  GuidedOptions o;
  o.radius = radius;
  // The edge threshold grows with a: 0.02 squared is 0.0004 at a = 0, and 0.2 squared is 0.04 at a
  // = 1.
  o.eps = (0.02 + 0.18 * a) * (0.02 + 0.18 * a);
  // Larger radii work on a coarser grid: radius 20 gives 4, 12 gives 3 and 5 gives 1.
  o.subsample = radius >= 16 ? 4 : radius >= 8 ? radius / 4 : 1;
  EXPECT_TRUE(guided_filter(p.plane, p.plane, o, g.plane, nullptr));
  std::vector<std::uint8_t> out(static_cast<std::size_t>(src.rows) * src.cols);
  EXPECT_TRUE(float_to_u8(g.plane, out.data(), src.cols, src.rows, src.cols, nullptr, 255));
  return out;
}

TEST(SkinSmoothing, amount_and_detail_mix_the_two_passes) {
  Plane8T src = skin(40, 44);
  EXPECT_EQ(smooth(src, 8, 0, 50), src.pixels());
  EXPECT_EQ(smooth(src, 8, kNaN, 50), src.pixels());  // not a number reads as 0
  for (int radius : {0, 5, 20}) {
    // Amount 100 with detail 0 leaves the broad pass alone. Radius 0 is expected to act as 1, and
    // one level of difference is allowed for rounding.
    const std::vector<std::uint8_t> got = smooth(src, radius, 100, 0), want = broad_pass(src, std::max(radius, 1), 1);
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], 1) << radius << " @" << i;
  }
  // Detail gives back grain: the result lies nearer the source.
  const std::vector<std::uint8_t> flat = smooth(src, 6, 100, 0), kept = smooth(src, 6, 100, 100), s = src.pixels();
  long flat_off = 0, kept_off = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    flat_off += std::abs(flat[i] - s[i]);
    kept_off += std::abs(kept[i] - s[i]);
  }
  EXPECT_LT(kept_off, flat_off);
  EXPECT_EQ(smooth(src, 12, 70, 30, 1), smooth(src, 12, 70, 30, 0));
  // These fit 2 * r + 2 with r held to 1..100: 0 counts as 1 and gives 4, 500 counts as 100 and
  // gives 202.
  EXPECT_EQ(skin_smooth_margin(0), 4);
  EXPECT_EQ(skin_smooth_margin(8), 18);
  EXPECT_EQ(skin_smooth_margin(500), 202);
  std::string error;
  EXPECT_FALSE(skin_smooth_u8(nullptr, 4, src.samples.data(), 4, 4, 4, 3, 50, 50, 0, &error));
  EXPECT_EQ(error, "skin_smooth_u8: empty buffers");
}

TEST(RedEye, red_pixels_turn_grey_or_black_and_grey_ones_stay) {
  // Red drops to the level of green and blue, 255 to 51, and darken then pulls that grey to black
  // at 100. A grey pixel stays as it is even at full settings.
  struct Case {
    std::uint8_t r, g, b;
    double pupil, darken;
    std::uint8_t want_r, want_g, want_b;
  } cases[] = {
      {255, 51, 51, 50, 0, 51, 51, 51},
      {255, 51, 51, 50, 100, 0, 0, 0},
      {255, 51, 51, 50, kNaN, 51, 51, 51},  // not a number darkens nothing
      {140, 140, 140, 100, 100, 140, 140, 140},
      {180, 120, 120, 0, 100, 180, 120, 120},  // redness 0.24 is below 0.5
  };
  for (const Case& c : cases) {
    Plane8T r(2, 3, c.r), g(2, 3, c.g), b(2, 3, c.b);
    Plane8T ro(2, 3), go(2, 3), bo(2, 3);
    const std::uint8_t* src[3] = {r.samples.data(), g.samples.data(), b.samples.data()};
    std::uint8_t* dst[3] = {ro.samples.data(), go.samples.data(), bo.samples.data()};
    const std::int64_t strides[3] = {r.stride, r.stride, r.stride};
    ASSERT_TRUE(red_eye_rgb(src, strides, dst, strides, 3, 2, c.pupil, c.darken, 0, nullptr));
    EXPECT_EQ(ro.at(1, 2), c.want_r) << int(c.r) << " " << c.darken;
    EXPECT_EQ(go.at(1, 2), c.want_g);
    EXPECT_EQ(bo.at(1, 2), c.want_b);
  }
  const std::uint8_t* src[3] = {nullptr, nullptr, nullptr};
  std::uint8_t* dst[3] = {nullptr, nullptr, nullptr};
  const std::int64_t strides[3] = {1, 1, 1};
  std::string error;
  EXPECT_FALSE(red_eye_rgb(src, strides, dst, strides, 1, 1, 50, 50, 0, &error));
  EXPECT_EQ(error, "red_eye_rgb: a plane is missing");
  // Here the array itself is null; before, it held null planes. The two cases have their own
  // messages.
  EXPECT_FALSE(red_eye_rgb(nullptr, strides, dst, strides, 1, 1, 50, 50, 0, &error));
  EXPECT_EQ(error, "red_eye_rgb: empty buffers");
}

TEST(FrequencySplit, halves_the_signed_detail_around_mid_grey) {
  // The rule is (orig - low + 255) >> 1. A difference of 0 gives 127 and 1 gives 128, but -1 gives
  // 254 >> 1 = 127 again.
  struct Case {
    std::uint8_t orig, low, high;
  } cases[] = {{90, 90, 127}, {91, 90, 128}, {89, 90, 127}, {255, 0, 255}, {0, 255, 0}};
  for (const Case& c : cases) {
    Plane8T o(3, 70, c.orig), l(3, 70, c.low), h(3, 70, 1);
    frequency_split(o.samples.data(), o.stride, l.samples.data(), l.stride, h.samples.data(), h.stride, 70, 3);
    EXPECT_EQ(h.pixels(), std::vector<std::uint8_t>(210, c.high)) << int(c.orig) << " " << int(c.low);
  }
  // Over the low plane itself, byte by byte.
  Plane8T o(1, 9), l(1, 9);
  o.fill([](int, int x) { return static_cast<std::uint8_t>(x * 20); });
  l.fill([](int, int x) { return static_cast<std::uint8_t>(200 - x * 10); });
  std::vector<std::uint8_t> want;
  for (int x = 0; x < 9; ++x) want.push_back(static_cast<std::uint8_t>((x * 20 - (200 - x * 10) + 255) >> 1));
  // The low plane is also the destination, so a byte must be read before it is overwritten. At x =
  // 0 the result is (0 - 200 + 255) >> 1 = 27.
  frequency_split(o.samples.data(), o.stride, l.samples.data(), l.stride, l.samples.data(), l.stride, 9, 1);
  EXPECT_EQ(l.pixels(), want);
  Plane8T h(1, 4, 5);
  // Width 0 must write nothing, so the fives stay.
  frequency_split(o.samples.data(), o.stride, o.samples.data(), o.stride, h.samples.data(), h.stride, 0, 1);
  EXPECT_EQ(h.pixels(), std::vector<std::uint8_t>(4, 5));
}

}  // namespace
}  // namespace photodoc::fast
