/*
 * Holds the Gaussian blur to exact results by comparing it with a slow, plain version written out
 * here. blur_line_by_line takes its numbers from the same gaussian_plan as the blur, so these
 * tests cover the filtering and not the plan itself. The other tests check what a caller relies
 * on: zero and refused sigmas, constant planes, rects against whole planes, the cap at 1000,
 * independence from the worker count, and agreement between the depths.
 */
#include "raster-engine/kernels/gaussian_blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/worker_pool.h"
#include "raster-engine/kernels/gaussian_plan.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::busy_sample;
using testing::Plane16T;
using testing::Plane8T;

// A blurred rect read back from a rect-sized destination.
std::vector<std::uint8_t> blur8(Plane8T& src, const IRect& rect, double sigma) {
  // The destination has the size of the rect, so its pixel (0, 0) is the rect's top left corner
  // and callers index the result relative to the rect.
  Plane8T dst(rect.height(), rect.width());
  std::string error;
  EXPECT_TRUE(run_kernel_sigma(src.view(), dst.view(), rect, sigma, &error)) << error;
  return dst.pixels();
}

// The blur as its two passes over the whole frame define it, one line at a
// time: each row of the rect (with its halo) horizontally into 8.8 fixed
// point, then each column vertically, both over lines padded by repeating
// the plane's edges; the sampled kernel in double precision across and
// single precision with fused multiply-adds down, the eight box passes with
// double running sums begun at each line's start.
template <typename Sample>
std::vector<Sample> blur_line_by_line(const testing::TestPlane<Sample>& src, const IRect& rect, double sigma) {
  // support is how far a result reaches on each side and so the padding every line needs;
  // box_radius matters only when the plan is not direct.
  const GaussianPlan plan = gaussian_plan(sigma);
  const std::int32_t s = plan.support, n = plan.box_radius;
  const double full = sizeof(Sample) == 1 ? 255.0 : 65535.0;
  auto box = [&](std::vector<float> x) {
    std::vector<float> y(x.size());
    const auto length = static_cast<std::int32_t>(x.size());
    // Each pass loses n + 1 samples at both ends, since it reads that far out. Pass p + 1 reads
    // down to index p · (n + 1), exactly where pass p began to write, so the unwritten ends of y
    // are never used. For sigma 10, n is 5: the first pass starts at 6 and the eighth at 48, which
    // is the support, so the samples from s on are all valid.
    for (std::int32_t p = 1; p <= 8; ++p) {
      const std::int32_t lo = p * (n + 1), hi = length - p * (n + 1);
      double sum = 0;
      for (std::int32_t k = lo - n; k <= lo + n; ++k) sum += x[static_cast<std::size_t>(k)];
      // sum holds x[j - n .. j + n]. The two samples at distance n + 1 count only by alpha, which
      // lets the box have a fractional width. The step to j + 1 adds the sample at j + n + 1 and
      // drops the one at j - n.
      for (std::int32_t j = lo; j < hi; ++j) {
        const double high = x[static_cast<std::size_t>(j + n + 1)];
        const double edge = static_cast<double>(x[static_cast<std::size_t>(j - n - 1)]) + high;
        y[static_cast<std::size_t>(j)] = static_cast<float>(plan.box_weight * (sum + plan.alpha * edge));
        sum += high - static_cast<double>(x[static_cast<std::size_t>(j - n)]);
      }
      std::swap(x, y);
    }
    return x;
  };
  // The halo rows stop at the plane's edges, so inter holds only rows that exist. Repeating the
  // edge rows is left to the vertical pass.
  const std::int32_t first_row = std::max(0, rect.top - s), last_row = std::min(src.rows, rect.bottom + s);
  const std::int32_t w = rect.width(), h = rect.height();
  std::vector<std::uint32_t> inter(static_cast<std::size_t>(last_row - first_row) * w);
  for (std::int32_t row = first_row; row < last_row; ++row) {
    std::vector<float> line(static_cast<std::size_t>(w + 2 * s));
    // Index s + j of the line is column j of the rect. The halo takes real neighbours where the
    // plane has them and the edge sample beyond.
    for (std::int32_t k = 0; k < w + 2 * s; ++k) line[static_cast<std::size_t>(k)] = src.at(row, std::clamp(rect.left - s + k, 0, src.cols - 1));
    const std::vector<float> across = plan.direct ? line : box(line);
    for (std::int32_t j = 0; j < w; ++j) {
      float v = across[static_cast<std::size_t>(s + j)];
      if (plan.direct) {
        // The kernel is symmetric, so one weight serves both samples at distance d. They are added
        // in double before the multiplication.
        double acc = static_cast<double>(plan.weights[0]) * line[static_cast<std::size_t>(s + j)];
        for (std::int32_t d = 1; d <= plan.radius; ++d)
          acc += static_cast<double>(plan.weights[static_cast<std::size_t>(d)]) *
                 (static_cast<double>(line[static_cast<std::size_t>(s + j - d)]) + line[static_cast<std::size_t>(s + j + d)]);
        v = static_cast<float>(acc);
      }
      // Rounds half up to 1/256 of a level: 100.3 becomes 25677. The upper limit at 16 bits, 65535
      // · 256 = 16776960, is below 2^24, so the vertical pass can turn each value into a float
      // without loss.
      inter[static_cast<std::size_t>(row - first_row) * w + j] = static_cast<std::uint32_t>(
          std::min(std::max(std::floor(static_cast<double>(v) * 256.0 + 0.5), 0.0), full * 256));
    }
  }
  std::vector<Sample> out(static_cast<std::size_t>(h) * w);
  for (std::int32_t c = 0; c < w; ++c) {
    std::vector<float> line(static_cast<std::size_t>(h + 2 * s));
    // Clamping to first_row and last_row - 1 repeats a row only at a true plane edge. Where the
    // halo lies inside the plane, first_row is rect.top - s and the index never falls below it.
    for (std::int32_t k = 0; k < h + 2 * s; ++k)
      line[static_cast<std::size_t>(k)] =
          static_cast<float>(inter[static_cast<std::size_t>(std::clamp(rect.top - s + k, first_row, last_row - 1) - first_row) * w + c]) *
          (1.0f / 256);
    const std::vector<float> down = plan.direct ? line : box(line);
    for (std::int32_t i = 0; i < h; ++i) {
      float z = down[static_cast<std::size_t>(s + i)];
      if (plan.direct) {
        // Single precision makes the order matter: the centre comes first, then the pairs from the
        // nearest outwards, each added as floats and fused into z. Another order could round
        // differently and break the exact comparison.
        z = plan.weights[0] * line[static_cast<std::size_t>(s + i)];
        for (std::int32_t d = 1; d <= plan.radius; ++d)
          z = std::fma(plan.weights[static_cast<std::size_t>(d)],
                       line[static_cast<std::size_t>(s + i - d)] + line[static_cast<std::size_t>(s + i + d)], z);
      }
      out[static_cast<std::size_t>(i) * w + c] =
          static_cast<Sample>(std::min(std::max(std::floor(static_cast<double>(z) + 0.5), 0.0), full));
    }
  }
  return out;
}

// Does for both sample types what blur8 does for 8 bits. A failed run is reported, and the
// destination is still returned.
template <typename Sample>
std::vector<Sample> blurred(testing::TestPlane<Sample>& src, const IRect& rect, double sigma) {
  testing::TestPlane<Sample> dst(rect.height(), rect.width());
  std::string error;
  EXPECT_TRUE(run_kernel_sigma(src.view(), dst.view(), rect, sigma, &error)) << error;
  return dst.pixels();
}

// Block by block on the worker pool, the blur makes every sample exactly as
// the whole-frame passes do: sampled and box plans, narrow and wide boxes,
// rects inside the plane and at its edges, at 8 and 16 bits, on busy
// texture and on black with sparse bright points, whose faint box tails are
// where running sums begun elsewhere would round differently.
TEST(GaussianBlur, every_sample_is_what_the_whole_frame_passes_make) {
  const std::int32_t rows = 720, cols = 150;
  testing::Plane8T busy(rows, cols), sparse(rows, cols, 0);
  busy.fill([](int y, int x) { return busy_sample(y, x, 17); });
  sparse.fill([](int y, int x) { return static_cast<std::uint8_t>((y * 131 + x * 29) % 997 == 0 ? 255 : (y > 500 ? 1 : 0)); });
  testing::Plane16T busy16(rows, cols), sparse16(rows, cols, 0);
  busy16.fill([](int y, int x) { return static_cast<std::uint16_t>(busy_sample(y, x, 4) * 257 + busy_sample(x, y, 8)); });
  sparse16.fill([](int y, int x) { return static_cast<std::uint16_t>((y * 71 + x * 13) % 1009 == 0 ? 65535 : (x > 100 ? 3 : 0)); });
  // Besides the full plane and an inner part, the rects cover one row, one column at the bottom
  // edge and a single pixel at the left edge.
  const IRect rects[] = {{0, 0, rows, cols}, {100, 20, 400, 131}, {0, 0, 1, cols}, {rows - 70, 60, rows, 61}, {333, 0, 334, 1}};
  // 9.99 and 10.0 lie on either side of the switch from sampled weights to boxes. At 400 the box
  // radius is 244 and the support 1960, far more than the plane's 720 rows, so padding dominates.
  for (double sigma : {0.6, 2.5, 9.99, 10.0, 23.7, 61.0, 400.0}) {
    for (const IRect& r : rects) {
      EXPECT_EQ(blurred(busy, r, sigma), blur_line_by_line(busy, r, sigma)) << "busy, sigma " << sigma;
      EXPECT_EQ(blurred(sparse, r, sigma), blur_line_by_line(sparse, r, sigma)) << "sparse, sigma " << sigma;
      EXPECT_EQ(blurred(busy16, r, sigma), blur_line_by_line(busy16, r, sigma)) << "busy 16, sigma " << sigma;
      EXPECT_EQ(blurred(sparse16, r, sigma), blur_line_by_line(sparse16, r, sigma)) << "sparse 16, sigma " << sigma;
    }
  }
}

TEST(GaussianBlur, zero_sigma_copies_and_bad_sigmas_fail_without_writing) {
  Plane8T src(6, 7), dst(3, 4, 9);
  src.fill([](int y, int x) { return busy_sample(y, x); });
  for (double zero : {0.0, -0.0}) {
    // The rect starts at row 2 and column 1, so the copy has to apply that offset. -0.0 compares
    // equal to zero and is a copy too, not a negative sigma.
    EXPECT_TRUE(run_kernel_sigma(src.view(), dst.view(), {2, 1, 5, 5}, zero, nullptr));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.at(y, x), src.at(y + 2, x + 1));
  }
  // One plane serves all the refused calls, so a single check after the loop covers every bad
  // sigma.
  Plane8T untouched(3, 4, 9);
  for (double bad : {-1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    std::string error;
    EXPECT_FALSE(run_kernel_sigma(src.view(), untouched.view(), {2, 1, 5, 5}, bad, &error));
    EXPECT_EQ(error, "the Gaussian radius must be 0…1000 px");
  }
  EXPECT_EQ(untouched.pixels(), std::vector<std::uint8_t>(12, 9));
  std::string error;
  EXPECT_FALSE(run_kernel_sigma(src.view(), untouched.view(), {0, 0, 7, 7}, 2, &error));
  EXPECT_EQ(error, "the filter rect is not inside the source plane");
}

TEST(GaussianBlur, constant_planes_stay_constant_for_sampled_and_box_plans_at_both_depths) {
  // Full-scale samples are the hard case, as a small error in the weights' sum grows with the
  // value. An error of 1e-6 moves 65535 by less than 0.07, which the final rounding removes.
  for (double sigma : {0.4, 3.0, 9.99, 10.0, 37.5}) {
    Plane8T src(40, 33, 201), dst(40, 33);
    ASSERT_TRUE(run_kernel_sigma(src.view(), dst.view(), {0, 0, 40, 33}, sigma, nullptr));
    EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(40 * 33, 201)) << sigma;
    Plane8T white(9, 9, 255), out(9, 9);
    ASSERT_TRUE(run_kernel_sigma(white.view(), out.view(), {0, 0, 9, 9}, sigma, nullptr));
    EXPECT_EQ(out.pixels(), std::vector<std::uint8_t>(81, 255)) << sigma;
    Plane16T deep(17, 21, 65535), deep_out(17, 21);
    ASSERT_TRUE(run_kernel_sigma(deep.view(), deep_out.view(), {0, 0, 17, 21}, sigma, nullptr));
    EXPECT_EQ(deep_out.pixels(), std::vector<std::uint16_t>(17 * 21, 65535)) << sigma;
  }
}

TEST(GaussianBlur, a_rect_reads_real_neighbours_inside_the_plane_and_repeats_its_edges_beyond) {
  for (double sigma : {1.5, 12.0}) {
    Plane8T src(70, 90);
    src.fill([](int y, int x) { return busy_sample(y, x, 5); });
    const std::vector<std::uint8_t> whole = blur8(src, {0, 0, 70, 90}, sigma);
    // The parts are an inner rect, the top row, one pixel in the bottom row and a rect touching
    // the left and bottom edges.
    for (const IRect& part : {IRect{10, 20, 31, 57}, IRect{0, 0, 1, 90}, IRect{69, 3, 70, 4}, IRect{33, 0, 70, 45}}) {
      const std::vector<std::uint8_t> got = blur8(src, part, sigma);
      for (int y = part.top; y < part.bottom; ++y)
        for (int x = part.left; x < part.right; ++x)
          ASSERT_EQ(got[static_cast<std::size_t>((y - part.top) * part.width() + x - part.left)],
                    whole[static_cast<std::size_t>(y * 90 + x)])
              << sigma << " at " << y << "," << x;
    }
  }
  // A white square: in the middle its border darkens; at the corner the
  // corner samples repeat beyond the plane, so the corner itself stays brighter.
  Plane8T middle(30, 30, 0), corner(30, 30, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      middle.at(y + 10, x + 10) = 255;
      corner.at(y, x) = 255;
    }
  // At sigma 2 the kernel reaches 9 pixels. The middle square's corner sees about 0.6 of the
  // weight on each axis, near 0.36 · 255 = 92. The corner square fills columns and rows 0..9 and
  // repeats beyond the plane, so its first pixel reads only white. Index 55 is row 5, column 5 of
  // the result, near the square's centre.
  const auto m = blur8(middle, {10, 10, 20, 20}, 2);
  const auto c = blur8(corner, {0, 0, 10, 10}, 2);
  EXPECT_LT(m[0], 120);
  EXPECT_GT(c[0], 200);
  EXPECT_GT(m[55], 240);
}

TEST(GaussianBlur, sigma_above_1000_acts_as_1000) {
  Plane8T src(12, 30);
  src.fill([](int y, int x) { return busy_sample(y, x, 1); });
  EXPECT_EQ(blur8(src, {0, 0, 12, 30}, 2000), blur8(src, {0, 0, 12, 30}, 1000));
}

TEST(GaussianBlur, results_do_not_depend_on_the_band_count) {
  for (double sigma : {2.0, 25.0}) {
    Plane8T src(300, 700);
    src.fill([](int y, int x) { return busy_sample(y, x, 9); });
    Plane16T deep(300, 700);
    deep.fill([](int y, int x) { return static_cast<std::uint16_t>(busy_sample(y, x, 9) * 257 + (x & 255)); });
    std::vector<std::uint8_t> first;
    std::vector<std::uint16_t> first16;
    // The first run, with a budget of 1, is kept as the reference for the run with 16.
    for (int workers : {1, 16}) {
      platform::set_band_budget(workers);
      const auto got = blur8(src, {3, 5, 297, 690}, sigma);
      Plane16T out(300, 700);
      ASSERT_TRUE(run_kernel_sigma(deep.view(), out.view(), {0, 0, 300, 700}, sigma, nullptr));
      if (first.empty()) {
        first = got;
        first16 = out.pixels();
      } else {
        EXPECT_EQ(got, first) << sigma;
        EXPECT_EQ(out.pixels(), first16) << sigma;
      }
    }
    // The budget outlasts the loop, so it is set to 0 here to keep the 16 from carrying over into
    // later tests.
    platform::set_band_budget(0);
  }
}

TEST(GaussianBlur, deep_planes_blur_like_their_8_bit_proxies) {
  Plane8T src(40, 50);
  src.fill([](int y, int x) { return busy_sample(y, x, 3); });
  Plane16T deep(40, 50);
  deep.fill([&](int y, int x) { return static_cast<std::uint16_t>(src.at(y, x) * 257); });
  for (double sigma : {1.0, 11.0}) {
    const auto narrow = blur8(src, {0, 0, 40, 50}, sigma);
    Plane16T out(40, 50);
    ASSERT_TRUE(run_kernel_sigma(deep.view(), out.view(), {0, 0, 40, 50}, sigma, nullptr));
    // The 8-bit result may be off by half a level from its own rounding. The extra 0.01 covers the
    // finer rounding at 16 bits, about 0.002 of an 8-bit level, and that of the 1/256 steps
    // between the passes.
    for (int i = 0; i < 40 * 50; ++i)
      EXPECT_NEAR(out.pixels()[static_cast<std::size_t>(i)] / 257.0, narrow[static_cast<std::size_t>(i)], 0.51);
  }
}

}  // namespace
}  // namespace photodoc::fast
