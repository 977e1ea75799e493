/*
 * Runs the enhancement filters on small synthetic planes and compares the results with the input,
 * a brute-force answer or the constants of the model that made the picture. enhance_planes works
 * on lists of 8-bit views inside a rect, while the local Laplacian, the window minimum and the
 * dehaze filter take float planes given as pointer, width, height and stride. Destinations start
 * out zeroed, so a call that writes nothing shows up in the first comparison. Refusals are checked
 * by return value and error text.
 */
#include "raster-engine/filters/enhance_planes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

std::vector<float> floats(int w, int h, float v) { return std::vector<float>(static_cast<std::size_t>(w) * h, v); }

TEST(EnhancePlanes, amount_zero_copies_and_bad_calls_are_refused) {
  Plane8T src(20, 24), dst(20, 24, 0);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  const View8 s = src.view(), d = dst.view();
  for (std::uint8_t kind : {0, 1, 2}) {
    EnhanceOptions o;
    o.kind = kind;
    o.amount = 0;
    o.radius = 5;
    ASSERT_TRUE(enhance_planes(&s, &d, 1, {0, 0, 20, 24}, o, nullptr));
    EXPECT_EQ(dst.pixels(), src.pixels());
  }
  std::string error;
  // The list holds a single view, so a count of 17 must be refused before the views are read.
  EXPECT_FALSE(enhance_planes(&s, &d, 17, {0, 0, 20, 24}, {}, &error));
  EXPECT_EQ(error, "the enhance filters want between 1 and 16 planes");
  // The rect runs top, left, bottom, right, so rows 3 to 3 are no rows at all.
  EXPECT_FALSE(enhance_planes(&s, &d, 1, {3, 0, 3, 24}, {}, &error));
  EXPECT_EQ(error, "the filter rect is empty");
}

TEST(EnhancePlanes, lightness_mode_changes_only_the_first_plane) {
  Plane8T l(30, 30), a(30, 30), b(30, 30), dl(30, 30, 0), da(30, 30, 0), db(30, 30, 0);
  // The two sides meet at column 15 and stay at least 72 levels apart, 89 against 161 in the last
  // row, so each kind has an edge to act on.
  l.fill([](int y, int x) { return static_cast<std::uint8_t>(x < 15 ? 60 + y : 190 - y); });
  a.fill([](int y, int x) { return testing::busy_sample(y, x, 1); });
  b.fill([](int y, int x) { return testing::busy_sample(y, x, 2); });
  const View8 src[3] = {l.view(), a.view(), b.view()}, dst[3] = {dl.view(), da.view(), db.view()};
  for (std::uint8_t kind : {0, 1, 2}) {
    EnhanceOptions o;
    o.kind = kind;
    o.luma = EnhanceLuma::lightness;
    o.amount = 80;
    o.radius = 4;
    ASSERT_TRUE(enhance_planes(src, dst, 3, {0, 0, 30, 30}, o, nullptr));
    // da and db began as zeros, so equality means that the other two planes were copied over
    // rather than skipped.
    EXPECT_EQ(da.pixels(), a.pixels()) << int{kind};
    EXPECT_EQ(db.pixels(), b.pixels()) << int{kind};
    EXPECT_NE(dl.pixels(), l.pixels()) << int{kind};
  }
}

// Clarity lifts contrast around an edge within its radius and leaves flat
// areas flat: no halo past the radius.
TEST(EnhancePlanes, clarity_keeps_flat_planes_flat_and_no_halo_past_its_radius) {
  const int rows = 64, cols = 256;
  Plane8T flat(rows, cols, 117), out(rows, cols, 0);
  EnhanceOptions o;
  o.kind = 0;
  o.amount = 100;
  o.radius = 8;
  View8 s = flat.view(), d = out.view();
  ASSERT_TRUE(enhance_planes(&s, &d, 1, {0, 0, rows, cols}, o, nullptr));
  for (std::uint8_t v : out.pixels()) ASSERT_EQ(v, 117);

  Plane8T step(rows, cols);
  step.fill([](int, int x) { return static_cast<std::uint8_t>(x < 128 ? 90 : 150); });
  s = step.view();
  ASSERT_TRUE(enhance_planes(&s, &d, 1, {0, 0, rows, cols}, o, nullptr));
  // Column 127 is the last dark one and 128 the first bright one, so the two samples sit close to
  // the edge, well inside the radius of 8.
  EXPECT_LT(out.at(32, 126), 90) << "the dark side darkens next to the edge";
  EXPECT_GT(out.at(32, 129), 150) << "the bright side brightens next to the edge";
  for (int x = 0; x < cols; ++x) {
    // Leaves out columns 120 to 136, where the radius allows a change.
    if (std::abs(x - 128) <= o.radius) continue;
    EXPECT_NEAR(out.at(32, x), step.at(32, x), 1) << x;
  }
}

TEST(EnhancePlanes, local_laplacian_identity_and_small_planes) {
  const int w = 40, h = 36;
  std::vector<float> src(static_cast<std::size_t>(w) * h), dst(src.size());
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = testing::busy_sample(static_cast<int>(i / w), static_cast<int>(i % w)) / 255.0f;
  LocalLaplacianOptions o;
  // With alpha and beta at 1 the filter is the identity, so the result may differ from the source
  // by rounding alone.
  o.alpha = 1;
  o.beta = 1;
  ASSERT_TRUE(local_laplacian_f32({src.data(), w, h, w}, o, {dst.data(), w, h, w}, nullptr));
  for (std::size_t i = 0; i < src.size(); ++i) ASSERT_NEAR(dst[i], src[i], 1e-5);
  std::vector<float> thin = floats(100, 4, 0.3f), thin_out = floats(100, 4, 0);
  // The bright dot gives the plane detail that alpha = 0.5 could alter. Four rows are too few for
  // a second level, so the copy must still be exact.
  thin[7] = 0.9f;
  o.alpha = 0.5;
  ASSERT_TRUE(local_laplacian_f32({thin.data(), 100, 4, 100}, o, {thin_out.data(), 100, 4, 100}, nullptr));
  EXPECT_EQ(thin_out, thin) << "one level: copied";
  o.sigma = 0;
  std::string error;
  EXPECT_FALSE(local_laplacian_f32({src.data(), w, h, w}, o, {dst.data(), w, h, w}, &error));
  EXPECT_EQ(error, "local_laplacian: sigma, alpha and beta must be positive");
}

TEST(EnhancePlanes, min_window_is_a_clipped_square_minimum) {
  const int w = 9, h = 7;
  std::vector<float> src(static_cast<std::size_t>(w) * h), tmp(src.size()), dst(src.size());
  // 7 and 11 share no factor, so eleven samples in a row all differ: 0, 7, 3, 10, 6, 2, 9, 5, 1,
  // 8, 4.
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<float>((i * 7) % 11);
  // Radius 0 must reproduce the source. 20 exceeds both sides, so the window is then the whole
  // plane and the minimum is 0 everywhere.
  for (int r : {0, 1, 3, 20}) {
    min_window({src.data(), w, h, w}, r, {tmp.data(), w, h, w}, {dst.data(), w, h, w});
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float m = 1e9f;
        for (int yy = std::max(0, y - r); yy <= std::min(h - 1, y + r); ++yy)
          for (int xx = std::max(0, x - r); xx <= std::min(w - 1, x + r); ++xx) m = std::min(m, src[yy * w + xx]);
        ASSERT_EQ(dst[y * w + x], m) << r << " @" << y << "," << x;
      }
  }
}

// A hazy picture made by the haze model I = J t + A (1 - t): the estimated
// airlight is A, and removing the haze brings the contrast back.
TEST(EnhancePlanes, dehaze_finds_the_airlight_of_the_haze_model) {
  const int w = 96, h = 80;
  const double A[3] = {0.82, 0.86, 0.9};
  std::vector<std::vector<float>> hazy(3, floats(w, h, 0)), out(3, floats(w, h, 0));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // t is the share of the scene that gets through: 0.04 in the first column, 0.94 in the last.
      const double t = 0.04 + 0.9 * x / (w - 1.0);  // dense haze on the left
      // (x / 3 + y / 3 + c) % 3 is 0 for exactly one of the three channels, so each 3 x 3 block is
      // dark in one of them.
      for (int c = 0; c < 3; ++c) {
        // A colourful scene whose every patch holds a dark sample in some channel.
        const double j = ((x / 3 + y / 3 + c) % 3 == 0) ? 0.02 : 0.3 + 0.5 * testing::busy_sample(y, x, c) / 255.0;
        hazy[c][static_cast<std::size_t>(y) * w + x] = static_cast<float>(j * t + A[c] * (1 - t));
      }
    }
  std::vector<float> guide = floats(w, h, 0);
  for (std::size_t i = 0; i < guide.size(); ++i) guide[i] = 0.3f * hazy[0][i] + 0.59f * hazy[1][i] + 0.11f * hazy[2][i];
  const ConstPlaneF planes[3] = {{hazy[0].data(), w, h, w}, {hazy[1].data(), w, h, w}, {hazy[2].data(), w, h, w}};
  const PlaneF outs[3] = {{out[0].data(), w, h, w}, {out[1].data(), w, h, w}, {out[2].data(), w, h, w}};
  DehazeOptions o;
  o.strength = 0.95;
  o.patch_radius = 3;
  double airlight[3] = {};
  ASSERT_TRUE(dehaze_f32(planes, 3, {guide.data(), w, h, w}, true, o, outs, airlight, nullptr));
  // Some of the scene shows through even in the densest column, hence the tolerance: a dark sample
  // at t = 0.04 reads 0.02 x 0.04 + 0.82 x 0.96 = 0.788 where the airlight is 0.82.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(airlight[c], A[c], 0.05) << c;
  // Strength 0 gives the input back.
  o.strength = 0;
  ASSERT_TRUE(dehaze_f32(planes, 3, {guide.data(), w, h, w}, true, o, outs, nullptr, nullptr));
  for (int c = 0; c < 3; ++c)
    for (std::size_t i = 0; i < guide.size(); ++i) ASSERT_NEAR(out[c][i], hazy[c][i], 1e-5);
  std::string error;
  EXPECT_FALSE(dehaze_f32(planes, 17, {guide.data(), w, h, w}, true, o, outs, nullptr, &error));
  EXPECT_EQ(error, "dehaze: invalid plane list");
  // One narrower plane is enough for a refusal; its stride of w still fits, so the size is what is
  // wrong with it.
  const PlaneF small[3] = {{out[0].data(), w - 1, h, w}, outs[1], outs[2]};
  EXPECT_FALSE(dehaze_f32(planes, 3, {guide.data(), w, h, w}, true, o, small, nullptr, &error));
  EXPECT_EQ(error, "dehaze: every destination plane must have the guide's size");
}

}  // namespace
}  // namespace photodoc::fast
