#include "raster-engine/kernels/fft_planes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace photodoc::fast {
namespace {

std::vector<float> ramp_plane(std::size_t rows, std::size_t cols) {
  std::vector<float> p(rows * cols);
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<float>((i * 37 + 11) % 101) / 100.0f;
  return p;
}

TEST(FftPlanes, good_sizes_follow_the_two_three_five_rule) {
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 1},   {1, 1},   {2, 2},   {5, 5},       {6, 6},
                                                       {7, 8},   {11, 12}, {13, 15}, {17, 18},     {8000, 8000},
                                                       {8001, 8100}, {97, 100}, {1025, 1080}, {4000, 4000}};
  for (const auto& [n, want] : cases) EXPECT_EQ(fft_good_size(n), want) << n;
}

TEST(FftPlanes, round_trip_and_scaling) {
  for (const auto [rows, cols] : {std::pair<std::size_t, std::size_t>{1, 1}, {3, 7}, {8, 8}, {17, 30}, {64, 45}}) {
    const std::vector<float> p = ramp_plane(rows, cols);
    std::vector<Complex> spectrum(rows * (cols / 2 + 1));
    ASSERT_TRUE(fft2d_r2c(p.data(), rows, cols, spectrum.data(), nullptr));
    const std::vector<Complex> kept = spectrum;
    std::vector<float> back(rows * cols), raw(rows * cols);
    ASSERT_TRUE(fft2d_c2r(spectrum.data(), rows, cols, back.data(), true, nullptr));
    ASSERT_TRUE(fft2d_c2r(spectrum.data(), rows, cols, raw.data(), false, nullptr));
    EXPECT_EQ(spectrum, kept) << "the inverse leaves its spectrum alone";
    for (std::size_t i = 0; i < p.size(); ++i) {
      EXPECT_NEAR(back[i], p[i], 1e-5) << rows << "x" << cols << " @" << i;
      EXPECT_NEAR(raw[i], p[i] * static_cast<float>(rows * cols), 1e-3 * rows * cols);
    }
    // The DC term is the plain sum.
    double sum = 0;
    for (float v : p) sum += v;
    EXPECT_NEAR(spectrum[0].real(), sum, 1e-3);
  }
}

TEST(FftPlanes, refusals_name_the_fault_in_order) {
  float f = 0;
  Complex c;
  std::string error;
  EXPECT_FALSE(fft2d_r2c(nullptr, 2, 2, &c, &error));
  EXPECT_EQ(error, "fft: null buffer");
  EXPECT_FALSE(fft2d_c2r(&c, 0, 2, &f, true, &error));
  EXPECT_EQ(error, "fft: empty size");
  // 2^31 samples pass the size check (and would then need the memory); one row more does not.
  EXPECT_FALSE(fft2d_r2c(&f, (std::size_t{1} << 21) + 1, std::size_t{1} << 10, &c, &error));
  EXPECT_EQ(error, "fft: plane too large");
  EXPECT_FALSE(fft_convolve(&f, 1, 1, &f, 0, 1, ConvolveEdge::zero, &f, &error));
  EXPECT_EQ(error, "fft: empty kernel");
  EXPECT_FALSE(direct_convolve(&f, 1, 0, &f, 1, 1, ConvolveEdge::zero, &f, &error));
  EXPECT_EQ(error, "fft: empty size");
}

struct ConvolveCase {
  const char* name;
  std::size_t rows, cols, krows, kcols;
  std::vector<float> kernel;
};

// Both roads agree for every edge rule; the transform road is within float
// rounding of the double sums.
TEST(FftPlanes, transform_road_matches_the_direct_sum_for_every_edge_rule) {
  const ConvolveCase cases[] = {
      {"identity", 9, 11, 1, 1, {1.0f}},
      {"box", 12, 10, 3, 3, std::vector<float>(9, 1.0f / 9)},
      {"shift", 8, 8, 3, 3, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"even", 10, 13, 2, 4, {0.1f, 0.2f, 0.3f, 0.4f, -0.1f, 0.5f, 0.0f, 0.25f}},
      {"3x3 plane, 5x5 kernel", 3, 3, 5, 5, std::vector<float>(25, 0.04f)},
  };
  for (const ConvolveCase& c : cases) {
    for (ConvolveEdge edge : {ConvolveEdge::zero, ConvolveEdge::clamp, ConvolveEdge::wrap}) {
      const std::vector<float> p = ramp_plane(c.rows, c.cols);
      std::vector<float> viaFft(p.size()), direct(p.size());
      ASSERT_TRUE(fft_convolve(p.data(), c.rows, c.cols, c.kernel.data(), c.krows, c.kcols, edge, viaFft.data(), nullptr));
      ASSERT_TRUE(direct_convolve(p.data(), c.rows, c.cols, c.kernel.data(), c.krows, c.kcols, edge, direct.data(), nullptr));
      for (std::size_t i = 0; i < p.size(); ++i)
        ASSERT_NEAR(viaFft[i], direct[i], 2e-5) << c.name << " edge " << static_cast<int>(edge) << " @" << i;
    }
  }
}

TEST(FftPlanes, convolution_follows_the_kernel_as_stored) {
  const std::size_t rows = 6, cols = 7;
  const std::vector<float> p = ramp_plane(rows, cols);
  std::vector<float> out(p.size());
  // A single 1 at (0, 0) of a 3 x 3 kernel reads the pixel above and left.
  const float shift[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(fft_convolve(p.data(), rows, cols, shift, 3, 3, ConvolveEdge::zero, out.data(), nullptr));
  for (std::size_t i = 0; i < rows; ++i)
    for (std::size_t j = 0; j < cols; ++j) {
      const float want = i > 0 && j > 0 ? p[(i - 1) * cols + j - 1] : 0.0f;
      EXPECT_NEAR(out[i * cols + j], want, 1e-5) << i << "," << j;
    }
  // A constant plane stays constant under a box with the clamp rule, and
  // darkens at the border with the zero rule; the result may be the input.
  std::vector<float> flat(rows * cols, 0.5f);
  const std::vector<float> box(9, 1.0f / 9);
  ASSERT_TRUE(fft_convolve(flat.data(), rows, cols, box.data(), 3, 3, ConvolveEdge::clamp, out.data(), nullptr));
  for (float v : out) EXPECT_NEAR(v, 0.5f, 1e-5);
  ASSERT_TRUE(fft_convolve(flat.data(), rows, cols, box.data(), 3, 3, ConvolveEdge::zero, flat.data(), nullptr));
  EXPECT_NEAR(flat[0], 0.5f * 4 / 9, 1e-5);
  EXPECT_NEAR(flat[2 * cols + 3], 0.5f, 1e-5);
}

TEST(FftPlanes, small_planes_with_big_kernels_take_the_direct_road) {
  // 2 x 2 with 5 x 5 is summed directly; the result must still be exact.
  const float p[4] = {1, 2, 3, 4};
  const std::vector<float> k(25, 1.0f);
  float out[4];
  ASSERT_TRUE(fft_convolve(p, 2, 2, k.data(), 5, 5, ConvolveEdge::wrap, out, nullptr));
  // Wrap over 5 x 5 of a 2 x 2 plane: every pixel sums all four values with multiplicity.
  float direct[4];
  ASSERT_TRUE(direct_convolve(p, 2, 2, k.data(), 5, 5, ConvolveEdge::wrap, direct, nullptr));
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i], direct[i]);
  EXPECT_FLOAT_EQ(direct[0], 9 * 1 + 6 * 2 + 6 * 3 + 4 * 4);
}

}  // namespace
}  // namespace photodoc::fast
