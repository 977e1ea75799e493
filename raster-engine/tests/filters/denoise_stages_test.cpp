/*
 * Checks the building blocks of the noise reduction on float planes, one at a time: the Haar
 * wavelet, the noise estimate, non-local means, the JPEG deblocking and deringing, and the luma
 * and chroma stages that take denoise settings. Expected values come from small hand-worked cases,
 * from properties such as an inverse undoing its forward transform, or from pictures with a known
 * amount of noise added. A setting that asks for nothing must copy exactly, so many destinations
 * are prefilled with -1 to expose pixels that were not written. Refused calls return false and
 * name the function in the message.
 */
#include "raster-engine/filters/denoise_stages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/filters/haar_wavelet.h"
#include "raster-engine/filters/jpeg_artifacts.h"
#include "raster-engine/filters/nlm_filter.h"
#include "raster-engine/tests/float_test_planes.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::FloatPlane;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A smooth picture under Gaussian noise of the given deviation.
FloatPlane noisy(int w, int h, float sigma, unsigned seed = 7) {
  FloatPlane p(w, h);
  std::mt19937 rng(seed);
  std::normal_distribution<float> noise(0, sigma);
  p.fill([&](int y, int x) { return 0.5f + 0.3f * std::sin(x * 0.05f) * std::cos(y * 0.07f) + noise(rng); });
  return p;
}

// Loops over the size of a, so b must be at least as large. It goes through at() and therefore
// compares pixels by position, whatever the strides are.
float max_difference(const FloatPlane& a, const FloatPlane& b) {
  float m = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) m = std::max(m, std::fabs(a.at(y, x) - b.at(y, x)));
  return m;
}

TEST(HaarWavelet, inverse_undoes_forward_for_every_size_and_level_count) {
  struct Case {
    int w, h, levels;
  } cases[] = {{1, 1, 3}, {1, 9, 2}, {9, 1, 2}, {2, 2, 1}, {7, 5, 3}, {33, 17, 3}, {64, 64, 6}, {31, 45, 12}, {20, 20, 0}};
  // The sizes include single rows and columns, odd sides, more levels than the plane can be
  // halved, and zero levels.
  for (const Case& c : cases) {
    FloatPlane p(c.w, c.h), original(c.w, c.h);
    p.fill([](int y, int x) { return testing::busy_sample(y, x) / 255.0f; });
    original.samples = p.samples;
    ASSERT_TRUE(haar_forward(p.view(), c.levels, nullptr));
    // A plane one pixel wide or high is left alone in both directions, even 1 x 9, as it holds no
    // 2 x 2 block; zero levels change nothing either.
    if (c.w > 1 && c.h > 1 && c.levels > 0) EXPECT_GT(max_difference(p, original), 0.0f) << c.w << "x" << c.h;
    else EXPECT_EQ(p.samples, original.samples) << c.w << "x" << c.h;
    ASSERT_TRUE(haar_inverse(p.view(), c.levels, nullptr));
    EXPECT_LT(max_difference(p, original), 2e-6f) << c.w << "x" << c.h << " L" << c.levels;
  }
}

TEST(HaarWavelet, odd_lines_pass_their_last_sample_unscaled_and_shrinkage_keeps_the_coarse_corner) {
  FloatPlane p(3, 2);
  p.fill([](int y, int x) { return static_cast<float>(1 + x + 3 * y); });  // 1 2 3 / 4 5 6
  ASSERT_TRUE(haar_forward(p.view(), 1, nullptr));
  // Rows: (1+2)s, 3, (1-2)s; then columns: the unscaled 3 and 6 pair up.
  EXPECT_NEAR(p.at(0, 1), (3.0f + 6.0f) * 0.70710677f, 1e-6f);
  // After the row pass column 1 holds the unscaled 3 and 6. The column pass turns them into 9 *
  // 0.7071 = 6.364 in the top row and -3 * 0.7071 = -2.121 in the bottom row.
  EXPECT_NEAR(p.at(1, 1), (3.0f - 6.0f) * 0.70710677f, 1e-6f);

  // A threshold above every detail leaves a block-constant picture.
  FloatPlane q(16, 16);
  q.fill([](int y, int x) { return testing::busy_sample(y, x) / 255.0f; });
  ASSERT_TRUE(haar_denoise(q.view(), 2, nullptr, 100.0f));
  // Two levels halve each side twice, so what survives is one value per 4 x 4 block; y / 4 * 4 is
  // the first row of the block that holds y.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_NEAR(q.at(y, x), q.at(y / 4 * 4, x / 4 * 4), 1e-5f) << y << "," << x;

  std::string error;
  EXPECT_FALSE(haar_forward(PlaneF{}, 1, &error));
  EXPECT_EQ(error, "haar_forward: invalid plane");
  EXPECT_FALSE(haar_inverse(q.view(), -1, &error));
  EXPECT_EQ(error, "haar_inverse: negative level count");
  // The values fit a rule where a level is taken while the smaller side is at least 8, which then
  // halves rounding up. 29 goes 29, 15, 8 and gives three levels; 28 goes 28, 14, 7 and stops
  // after two.
  EXPECT_EQ(haar_level_count(29, 29, 3), 3);
  EXPECT_EQ(haar_level_count(28, 100, 3), 2);
  EXPECT_EQ(haar_level_count(15, 15, 3), 2);
  EXPECT_EQ(haar_level_count(8, 8, 3), 1);
  EXPECT_EQ(haar_level_count(7, 100, 3), 0);
}

TEST(NoiseEstimate, finds_the_deviation_of_added_noise_and_never_goes_below_the_floor) {
  for (float sigma : {2 / 255.0f, 5 / 255.0f, 10 / 255.0f, 20 / 255.0f}) {
    const FloatPlane p = noisy(400, 300, sigma);
    const float found = estimate_noise_sigma(ConstPlaneF(p.samples.data(), p.width, p.height, p.stride));
    // The tolerance is 6% of the noise itself, so the smallest deviation is held as tightly as the
    // largest.
    EXPECT_NEAR(found, sigma, 0.06f * sigma) << sigma * 255;
  }
  FloatPlane flat(50, 40, 0.3f);
  EXPECT_EQ(estimate_noise_sigma(flat.view()), kNoiseFloor);
  FloatPlane line(200, 1, 0.0f);
  line.fill([](int, int x) { return static_cast<float>(x % 2); });
  // The samples alternate between 0 and 1, yet a single row has no 2 x 2 block to take diagonal
  // detail from, so the estimate falls back to the floor.
  EXPECT_EQ(estimate_noise_sigma(line.view()), kNoiseFloor);
  EXPECT_EQ(estimate_noise_sigma(ConstPlaneF{}), kNoiseFloor);
}

TEST(NonLocalMeans, radii_and_refusals_follow_the_rules) {
  FloatPlane src = noisy(40, 50, 0.05f), dst(40, 50, -1), copy(40, 50);
  NLMOptions o;
  o.h = 0.05;
  o.sigma = 0.05;
  // No search window: an exact copy, whatever the patch.
  for (int s : {0, -4}) {
    o.search_radius = s;
    o.patch_radius = 9;
    ASSERT_TRUE(nlm_f32(src.view(), o, dst.view(), nullptr));
    EXPECT_EQ(max_difference(dst, src), 0.0f);
  }
  // A tiny h makes every weight vanish: the input comes back.
  o.search_radius = 3;
  o.patch_radius = 1;
  // Dividing by such a small h squared puts differing patches far beyond the weight cutoff,
  // leaving the pixel itself as the sole contributor.
  o.h = 1e-13;
  o.sigma = 0;
  ASSERT_TRUE(nlm_f32(src.view(), o, dst.view(), nullptr));
  EXPECT_EQ(max_difference(dst, src), 0.0f);
  // Radii beyond the limits act as the limits.
  o.h = 0.1;
  // Patch 20 acts as 8 and search 40 as 32, which the second run with exactly those limits
  // confirms.
  o.patch_radius = 20;
  o.search_radius = 40;
  ASSERT_TRUE(nlm_f32(src.view(), o, dst.view(), nullptr));
  o.patch_radius = 8;
  o.search_radius = 32;
  ASSERT_TRUE(nlm_f32(src.view(), o, copy.view(), nullptr));
  EXPECT_EQ(max_difference(dst, copy), 0.0f);
  // A constant plane stays constant.
  FloatPlane flat(37, 61, 0.4f), out(37, 61);
  // The search radius is still 32, so the window of 65 x 65 is larger than the plane and reaches
  // past its borders; its 4225 offsets less the centre are the 4224 sums.
  ASSERT_TRUE(nlm_f32(flat.view(), o, out.view(), nullptr));
  EXPECT_LT(max_difference(out, flat), 1e-4f);  // the rounding of 4224 float sums

  std::string error;
  EXPECT_FALSE(nlm_f32(ConstPlaneF{}, o, dst.view(), &error));
  EXPECT_EQ(error, "nlm_f32: invalid source");
  FloatPlane small(39, 50);
  EXPECT_FALSE(nlm_f32(src.view(), o, small.view(), &error));
  EXPECT_EQ(error, "nlm_f32: the destination must have the source's size");
  // The view points at src's own samples. Filtering in place would read neighbours that had
  // already been overwritten.
  PlaneF alias = src.view();
  alias.stride = src.width;
  EXPECT_FALSE(nlm_f32(src.view(), o, alias, &error));
  EXPECT_EQ(error, "nlm_f32: the destination may not alias the source");

  // The arguments are the squared patch distance, sigma and h. The weight is exp(-d) with d =
  // (distance - 2 sigma^2) / h^2, not below 0. Here 2 * 0.1^2 = 0.02 exceeds 0.001, so the weight
  // is 1. In the next line d = 0.17 / 0.01 = 17 is cut to exactly 0, although exp(-17) is not.
  EXPECT_EQ(nlm_weight(0.001, 0.1, 0.2), 1.0f);           // below 2 sigma^2
  EXPECT_EQ(nlm_weight(0.17, 0, 0.1), 0.0f);               // d = 17
  EXPECT_NEAR(nlm_weight(0.01, 0, 0.1), std::exp(-1.0), 1e-6);
}

TEST(NonLocalMeans, removes_noise_and_does_not_depend_on_the_workers) {
  const FloatPlane clean = noisy(120, 100, 0);
  FloatPlane src = noisy(120, 100, 0.04f);
  NLMOptions o;
  o.patch_radius = 2;
  o.search_radius = 3;
  o.sigma = 0.04;
  o.h = 0.35 * 0.04 * 2;
  std::vector<FloatPlane> results;
  for (int threads : {1, 16}) {
    FloatPlane out(120, 100);
    o.threads = threads;
    ASSERT_TRUE(nlm_f32(src.view(), o, out.view(), nullptr));
    results.push_back(out);
  }
  // Bitwise equality: the number of workers must not change how the weighted sums are formed.
  EXPECT_EQ(results[0].samples, results[1].samples);
  auto rms = [&](const FloatPlane& p) {
    double s = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 120; ++x) s += std::pow(p.at(y, x) - clean.at(y, x), 2);
    return std::sqrt(s / 12000);
  };
  // The error is measured against the clean picture, so blurring the picture away would raise it
  // just as leftover noise does.
  EXPECT_LT(rms(results[0]), 0.6 * rms(src));
}

TEST(JpegArtifacts, dct_round_trips_and_the_edge_filter_keeps_real_edges) {
  float block[64], coeff[64], back[64];
  for (int i = 0; i < 64; ++i) block[i] = testing::busy_sample(i / 8, i % 8) / 255.0f;
  dct8x8_forward(block, coeff);
  dct8x8_inverse(coeff, back);
  // Holds the sum of the 64 samples rather than their average. The first coefficient of an
  // orthonormal 8 x 8 transform is that sum divided by 8.
  float mean = 0;
  for (int i = 0; i < 64; ++i) {
    EXPECT_NEAR(back[i], block[i], 1e-6f);
    mean += block[i];
  }
  EXPECT_NEAR(coeff[0], mean / 8, 1e-5f);  // the DC of the orthonormal DCT

  // A step across one vertical border at x = 8: smoothed up to T, kept above.
  const float threshold = (2 + 24 * 1.0f) / 255.0f;
  struct Case {
    float step;
    bool smoothed;
  } cases[] = {{threshold, true}, {threshold * 1.01f, false}, {0.5e-7f, false}, {0.05f, true}};
  // At strength 1 the limit is 26 / 255, about 0.102. A step at the limit is smoothed and one 1%
  // above it is kept as a real edge. The step of 0.5e-7 is about one float spacing at 0.5 and has
  // to pass through unchanged.
  for (const Case& c : cases) {
    FloatPlane p(16, 4), out(16, 4);
    p.fill([&](int, int x) { return x < 8 ? 0.5f : 0.5f + c.step; });
    ASSERT_TRUE(jpeg_deblock_f32(p.view(), out.view(), 8, 1.0, 0, 0, 1, nullptr));
    // Column 7 is the last one before the border at 8, so it changes exactly when the border is
    // smoothed.
    EXPECT_EQ(out.at(1, 7) != p.at(1, 7), c.smoothed) << c.step;
  }
  // The phase moves the grid: px = 3 puts the first border at x = 5.
  FloatPlane p(20, 4), out(20, 4);
  p.fill([](int, int x) { return x < 5 ? 0.4f : 0.43f; });
  // The border lies at 8 - 3 = 5, right on the step of 0.03, which is below the limit. With a
  // phase of 0 in the second call the border is at 8, and the same step is left alone.
  ASSERT_TRUE(jpeg_deblock_f32(p.view(), out.view(), 8, 1.0, 3, 0, 1, nullptr));
  EXPECT_GT(out.at(0, 4), 0.4f);
  ASSERT_TRUE(jpeg_deblock_f32(p.view(), out.view(), 8, 1.0, 0, 0, 1, nullptr));
  EXPECT_EQ(out.at(0, 4), 0.4f);

  std::string error;
  EXPECT_FALSE(jpeg_dering_f32(p.view(), out.view(), 12, 1, 0.01f, 0, 0, 1, &error));
  EXPECT_EQ(error, "jpeg_dering_f32: the block size must be 8 or 16");
  FloatPlane small(19, 4);
  EXPECT_FALSE(jpeg_deblock_f32(p.view(), small.view(), 8, 1, 0, 0, 1, &error));
  EXPECT_EQ(error, "jpeg_deblock_f32: the destination must have the source's size");
  EXPECT_FALSE(reduce_jpeg_artifacts_f32(ConstPlaneF{}, out.view(), 8, 1, 1, 0, 0, 1, &error));
  EXPECT_EQ(error, "reduce_jpeg_artifacts_f32: invalid source");
  // Strengths of 0, NaN or infinity copy.
  for (double s : {0.0, kNaN, kInf, -1.0}) {
    FloatPlane q = noisy(24, 24, 0.05f), r(24, 24, -1);
    // Both strengths are unusable at once, so neither deblocking nor deringing may touch the
    // samples.
    ASSERT_TRUE(reduce_jpeg_artifacts_f32(q.view(), r.view(), 8, s, s, 0, 0, 0, nullptr));
    EXPECT_EQ(max_difference(q, r), 0.0f) << s;
  }
}

TEST(DenoiseStages, parameter_rules_and_the_copies_they_promise) {
  // The patch grows from 2 to 3 at a strength of 7. The search radius stays between 1 and 4, and
  // NaN gives the smallest. A measured sigma of 0 is raised to the noise floor before h is derived
  // from it, so h cannot become zero.
  EXPECT_EQ(nlm_patch_radius(6.9), 2);
  EXPECT_EQ(nlm_patch_radius(7), 3);
  EXPECT_EQ(nlm_search_radius(1.6), 1);
  EXPECT_EQ(nlm_search_radius(1.7), 2);
  EXPECT_EQ(nlm_search_radius(kNaN), 1);
  EXPECT_EQ(nlm_search_radius(50), 4);
  EXPECT_DOUBLE_EQ(nlm_h(10, 0), 1.85 * kNoiseFloor);
  DenoiseOptions none;
  // Giving detail back has no effect when nothing was removed, so this setting alone still counts
  // as no work.
  none.preserve_details = 100;
  EXPECT_TRUE(denoise_is_noop(none));
  none.sharpen_details = kNaN;
  EXPECT_TRUE(denoise_is_noop(none));

  // Nothing asked: the luma comes back and the noise is still measured.
  const FloatPlane src = noisy(48, 40, 0.03f);
  FloatPlane out(48, 40, -1);
  float sigma = 0;
  // sigma starts at 0, outside the accepted 0.02 to 0.04, so the check below also proves that it
  // was written although no denoising took place.
  ASSERT_TRUE(denoise_luma_f32(ConstPlaneF(src.samples.data(), 48, 40, src.stride), none, out.view(), &sigma, nullptr));
  EXPECT_EQ(max_difference(out, src), 0.0f);
  EXPECT_NEAR(sigma, 0.03f, 0.01f);
  // Preserve Details 100 gives the removed detail back in full.
  DenoiseOptions full;
  full.strength = 6;
  full.preserve_details = 100;
  ASSERT_TRUE(denoise_luma_f32(ConstPlaneF(src.samples.data(), 48, 40, src.stride), full, out.view(), nullptr, nullptr));
  // The detail is added back by arithmetic rather than by copying the source, hence a small
  // tolerance instead of equality.
  EXPECT_LT(max_difference(out, src), 1e-6f);
  // Without preserving, the noise goes.
  full.preserve_details = 0;
  ASSERT_TRUE(denoise_luma_f32(ConstPlaneF(src.samples.data(), 48, 40, src.stride), full, out.view(), nullptr, nullptr));
  // The lower bound makes sure that the stage really ran, which the near copy above could not
  // show.
  EXPECT_GT(max_difference(out, src), 0.01f);

  // Reduce Color Noise 0 copies the chroma plane exactly.
  FloatPlane chroma = noisy(30, 30, 0.05f, 3), guide = noisy(30, 30, 0.0f), c_out(30, 30, -1);
  ASSERT_TRUE(denoise_chroma_f32(guide.view(), chroma.view(), c_out.view(), 0, 0.01f, 1, nullptr));
  EXPECT_EQ(max_difference(c_out, chroma), 0.0f);
  // The blur: a sigma of 1e-7 copies; 20 acts as 16.
  FloatPlane b1(30, 30), b2(30, 30);
  ASSERT_TRUE(small_gaussian_f32(chroma.view(), 1e-7, b1.view(), 0, nullptr));
  EXPECT_EQ(max_difference(b1, chroma), 0.0f);
  ASSERT_TRUE(small_gaussian_f32(chroma.view(), 20, b1.view(), 0, nullptr));
  ASSERT_TRUE(small_gaussian_f32(chroma.view(), 16, b2.view(), 0, nullptr));
  // Equality here means that a sigma of 20 was cut to 16 before the kernel was built.
  EXPECT_EQ(b1.samples, b2.samples);

  std::string error;
  EXPECT_FALSE(denoise_luma_f32(ConstPlaneF{}, full, out.view(), nullptr, &error));
  EXPECT_EQ(error, "denoise_luma_f32: invalid source");
  FloatPlane other(29, 30);
  // The plane is one column narrower than the guide, enough for the call to be refused.
  EXPECT_FALSE(denoise_chroma_f32(guide.view(), other.view(), c_out.view(), 50, 0.01f, 1, &error));
  EXPECT_EQ(error, "denoise_chroma_f32: the guide and the chroma plane must have the same size");
  EXPECT_FALSE(small_gaussian_f32(guide.view(), 1, other.view(), 1, &error));
  EXPECT_EQ(error, "small_gaussian_f32: the destination must have the source's size");
}

TEST(DenoiseStages, a_constant_plane_stays_constant_through_every_stage) {
  // Odd sides bring in unpaired samples at the ends of lines. Each call below reads flat again
  // rather than the previous result, so an error in one stage cannot hide in the next.
  FloatPlane flat(45, 37, 0.6f), out(45, 37);
  DenoiseOptions o;
  o.strength = 10;
  o.sharpen_details = 100;
  o.remove_jpeg_artifact = true;
  ASSERT_TRUE(denoise_luma_f32(flat.view(), o, out.view(), nullptr, nullptr));
  EXPECT_LT(max_difference(out, flat), 1e-5f);
  ASSERT_TRUE(denoise_chroma_f32(flat.view(), flat.view(), out.view(), 100, 0.02f, 0, nullptr));
  EXPECT_LT(max_difference(out, flat), 1e-5f);
  // The phase of 5 and 3 puts partial 16-pixel blocks at the borders, where a wrongly weighted
  // average would show up as a shift.
  ASSERT_TRUE(reduce_jpeg_artifacts_f32(flat.view(), out.view(), 16, 1, 1, 5, 3, 0, nullptr));
  EXPECT_LT(max_difference(out, flat), 1e-5f);
}

}  // namespace
}  // namespace photodoc::fast
