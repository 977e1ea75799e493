/*
 * Covers blur kernels, the convolution engine that applies them, and the filters that undo a blur.
 * A kernel is built by make_psf, F24Conv is prepared for one kernel and image size, and run then
 * convolves or correlates. Its roads are numbered 0 for separable, 1 for direct taps and 2 for
 * spectral. Iterative and Wiener deconvolution, smart sharpening and blur estimation are tested
 * through inputs with known outcomes, such as flat images and rects too small to estimate from.
 */
#include "raster-engine/kernels/psf_convolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "raster-engine/kernels/deconvolution.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

// Counts the cells that carry real weight, leaving out those that are zero or nearly so.
int strong_cells(const Psf& p) {
  return static_cast<int>(std::count_if(p.kernel.begin(), p.kernel.end(), [](float v) { return v > 0.0001f; }));
}

TEST(PointSpreadFunctions, shapes_follow_kind_size_and_angle) {
  // A strong count of -1 means that it is not checked. Motion of size 5 shows the effect of the
  // angle: 1 by 7 at 0 degrees, 7 by 1 at 90, and five cells in a 5 by 5 kernel at 45.
  struct Case {
    int kind;
    double size, angle;
    int height, width, strong;
  } cases[] = {
      {kPsfGaussian, 0.32, 0, 1, 1, 1}, {kPsfGaussian, 1, 0, 11, 11, -1},
      {kPsfLens, 0.6, 0, 1, 1, 1},      {kPsfLens, 0.64, 0, 3, 3, 5},   {kPsfLens, 1, 0, 3, 3, 9},
      {kPsfMotion, 4, 0, 1, 5, 5},      {kPsfMotion, 5, 0, 1, 7, 7},    {kPsfMotion, 5, 90, 7, 1, 7},
      {kPsfMotion, 5, 45, 5, 5, 5},     {kPsfMotion, 1, 0, 1, 3, 3},    {kPsfMotion, 0.9, 10000, 1, 1, 1},
  };
  for (const Case& c : cases) {
    Psf p;
    std::string error;
    ASSERT_TRUE(make_psf(c.kind, p, &error, c.size, c.angle)) << error;
    EXPECT_EQ(p.height, c.height) << c.kind << " " << c.size << " " << c.angle;
    EXPECT_EQ(p.width, c.width) << c.kind << " " << c.size << " " << c.angle;
    if (c.strong > 0) EXPECT_EQ(strong_cells(p), c.strong) << c.kind << " " << c.size;
    // The weights must add up to one, or convolution would brighten or darken the picture.
    EXPECT_NEAR(std::accumulate(p.kernel.begin(), p.kernel.end(), 0.0), 1.0, 1e-5);
  }
  Psf p;
  std::string error;
  // The not-a-number case matters because it compares false with both limits, so a plain test for
  // too small or too large would let it through.
  for (double bad : {64.5, -1.0, std::nan("")}) {
    EXPECT_FALSE(make_psf(kPsfGaussian, p, &error, bad, 0));
    EXPECT_EQ(error, "the deconvolution radius must be 0 … 64");
  }
  // The same angle is accepted in the table above for size 0.9, where the kernel is a single cell
  // and has no direction.
  EXPECT_FALSE(make_psf(kPsfMotion, p, &error, 2, 10000));
  EXPECT_EQ(error, "the motion angle is out of range");
  // The margin is wider than the kernel's own reach: a Gaussian of size 1 is 11 cells wide and
  // reaches 5 pixels, but asks for 14.
  EXPECT_EQ(psf_margin(kPsfGaussian, 1), 14);
  EXPECT_EQ(psf_margin(kPsfLens, 3), 10);
  EXPECT_EQ(psf_margin(kPsfMotion, 0), 0);
  EXPECT_EQ(psf_margin(kPsfGaussian, 64), 160);
}

// All three roads convolve alike away from the border, where the spectral
// road wraps smoothly instead of repeating the edge.
TEST(PointSpreadFunctions, roads_agree_and_correlation_mirrors_convolution) {
  const std::int32_t rows = 48, cols = 52;
  std::vector<float> image(static_cast<std::size_t>(rows) * cols);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = testing::busy_sample(static_cast<int>(i / cols), static_cast<int>(i % cols)) / 255.0f;
  Psf shift;
  shift.height = shift.width = 3;
  // The only weight sits one cell right of the centre. Convolution therefore takes the pixel to
  // the left, column 9 for column 10, and correlation the one to the right, column 11.
  shift.kernel = {0, 0, 0, 0, 0, 1, 0, 0, 0};
  // Without the one-dimensional factor the separable road cannot be used, so this small kernel
  // goes through the direct taps.
  shift.separable = false;
  shift.kernel1d.clear();
  F24Conv taps;
  ASSERT_TRUE(taps.prepare(shift, rows, cols, false, nullptr));
  EXPECT_EQ(taps.road(), 1);
  std::vector<float> conv(image.size()), corr(image.size());
  ASSERT_TRUE(taps.run(image.data(), conv.data(), F24Op::convolve, nullptr));
  ASSERT_TRUE(taps.run(image.data(), corr.data(), F24Op::correlate, nullptr));
  EXPECT_FLOAT_EQ(conv[10 * cols + 10], image[10 * cols + 9]);
  EXPECT_FLOAT_EQ(corr[10 * cols + 10], image[10 * cols + 11]);

  Psf gauss;
  ASSERT_TRUE(make_psf(kPsfGaussian, gauss, nullptr, 1.5, 0));
  F24Conv separable, spectral;
  ASSERT_TRUE(separable.prepare(gauss, rows, cols, false, nullptr));
  // The fourth argument asks for the spectral road, although this kernel would otherwise take the
  // separable one.
  ASSERT_TRUE(spectral.prepare(gauss, rows, cols, true, nullptr));
  EXPECT_EQ(separable.road(), 0);
  EXPECT_EQ(spectral.road(), 2);
  std::vector<float> a(image.size()), b(image.size());
  ASSERT_TRUE(separable.run(image.data(), a.data(), F24Op::convolve, nullptr));
  ASSERT_TRUE(spectral.run(image.data(), b.data(), F24Op::convolve, nullptr));
  for (std::int32_t y = 10; y < rows - 10; ++y)
    for (std::int32_t x = 10; x < cols - 10; ++x) EXPECT_NEAR(a[y * cols + x], b[y * cols + x], 2e-5);
  std::string error;
  // The Wiener operation needs the spectral preparation, so an object prepared for another road
  // refuses it.
  EXPECT_FALSE(separable.run(image.data(), a.data(), F24Op::wiener, &error, 0.01));
  EXPECT_EQ(error, "the spectral path was not prepared");
  EXPECT_FALSE(separable.prepare(gauss, 0, 4, false, &error));
  EXPECT_EQ(error, "empty working image");
}

TEST(Deconvolution, fixed_points_and_refusals) {
  const std::int32_t rows = 30, cols = 40;
  std::vector<float> flat(static_cast<std::size_t>(rows) * cols, 0.4f), out(flat.size());
  Psf lens;
  ASSERT_TRUE(make_psf(kPsfLens, lens, nullptr, 2, 0));
  // A flat image is a fixed point: blurring it with weights that sum to one changes nothing, so
  // each correction factor is 1. It has no gradients either, so the smoothing term has nothing to
  // act on.
  for (double tv : {0.0, 0.01}) {
    ASSERT_TRUE(rl_deconv_f32(flat.data(), rows, cols, lens, 10, 0.05, tv, out.data(), nullptr));
    for (float v : out) ASSERT_NEAR(v, 0.4f, 1e-5) << tv;
  }
  std::string error;
  EXPECT_FALSE(rl_deconv_f32(nullptr, rows, cols, lens, 1, 0, 0, out.data(), &error));
  EXPECT_EQ(error, "richardson-lucy: empty image");
  Psf broken = lens;
  // One value fewer than height times width makes the kernel inconsistent, and it has to be
  // refused before use.
  broken.kernel.pop_back();
  EXPECT_FALSE(rl_deconv_f32(flat.data(), rows, cols, broken, 1, 0, 0, out.data(), &error));
  EXPECT_EQ(error, "richardson-lucy: invalid point-spread function");
  EXPECT_FALSE(wiener_f32(flat.data(), rows, cols, lens, out.data(), &error, 0));
  EXPECT_EQ(error, "wiener: the noise-to-signal ratio must be positive");
}

TEST(SmartSharpen, amount_fades_and_the_identity) {
  testing::Plane8T src(40, 50), dst(40, 50, 0);
  // A vertical edge at column 25 separates a dark side, 40 to 79, from a bright side, 161 to 200.
  src.fill([](int y, int x) { return static_cast<std::uint8_t>(x < 25 ? 40 + y : 200 - y); });
  SmartSharpenParams p;
  p.amount = 0;
  ASSERT_TRUE(smart_sharpen_u8(src.view(), dst.view(), {0, 0, 40, 50}, p, nullptr));
  EXPECT_EQ(dst.pixels(), src.pixels());
  p.amount = 100;
  p.radius = 0.2;  // below 0.33: no blur to remove
  ASSERT_TRUE(smart_sharpen_u8(src.view(), dst.view(), {0, 0, 40, 50}, p, nullptr));
  EXPECT_EQ(dst.pixels(), src.pixels());
  // Sharpening steepens the edge; a fade radius beyond the PSF builder's range still fades.
  p.radius = 1.5;
  p.fade_highlight = 100;
  p.tonal_width_highlight = 100;
  p.fade_radius = 90;
  std::string error;
  ASSERT_TRUE(smart_sharpen_u8(src.view(), dst.view(), {5, 5, 35, 45}, p, &error)) << error;
  testing::Plane8T plain(40, 50, 0);
  // Only the highlight fade differs between the two runs, so any difference in the output comes
  // from it.
  p.fade_highlight = 0;
  ASSERT_TRUE(smart_sharpen_u8(src.view(), plain.view(), {5, 5, 35, 45}, p, &error)) << error;
  // Only the top left 30 by 40 pixels are compared, because the output of the rect starts at the
  // origin of the plane.
  EXPECT_NE(dst.pixels(30, 40), plain.pixels(30, 40));
}

TEST(Deblur, small_rects_and_sharp_pictures_keep_the_zero_estimate) {
  testing::Plane8T src(400, 400);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  PsfEstimate e;
  // The size is set beforehand to show that the estimate resets it to 0 instead of leaving it.
  e.size = 3;
  ASSERT_TRUE(estimate_psf(src.view(), {0, 0, 40, 400}, -1, e, nullptr, 8));
  EXPECT_EQ(e.kind, 0);
  EXPECT_EQ(e.size, 0);
  testing::Plane8T dst(40, 400, 0);
  // With a zero estimate there is no blur to remove, so the rect is copied unchanged even at
  // amount 100.
  ASSERT_TRUE(deblur_u8(src.view(), dst.view(), {0, 0, 40, 400}, e, 10, 100, nullptr));
  EXPECT_EQ(dst.pixels(), src.pixels(40, 400));
  std::string error;
  EXPECT_FALSE(estimate_psf(src.view(), {0, 0, 401, 10}, -1, e, &error, 8));
  EXPECT_EQ(error, "estimate_psf: the rect is not inside the plane");
}

}  // namespace
}  // namespace photodoc::fast
