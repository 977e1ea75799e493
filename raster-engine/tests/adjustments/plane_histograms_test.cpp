// Plane and luminance histograms: masks, weights, and counts that do not
// depend on how the rows were split.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster-engine/adjustments/plane_histograms.h"

namespace photodoc::fast {
namespace {

using Counts = std::vector<std::uint64_t>;

Counts plane_counts(const std::uint8_t* data, std::int64_t stride, int rows, int cols, const std::uint8_t* mask,
                    std::int64_t mask_stride, int threads) {
  // Starting at 99 rather than zero shows that the call clears the bins itself instead of adding
  // to what is there.
  Counts h(256, 99);
  histogram_plane(data, stride, rows, cols, mask, mask_stride, h.data(), threads);
  return h;
}

TEST(PlaneHistograms, empty_or_null_input_gives_all_zeros) {
  const std::vector<std::uint8_t> plane(16, 5);
  EXPECT_EQ(plane_counts(nullptr, 4, 4, 4, nullptr, 0, 0), Counts(256, 0));
  EXPECT_EQ(plane_counts(plane.data(), 4, 0, 4, nullptr, 0, 0), Counts(256, 0));
  // A mask of 127 throughout selects nothing, so this takes real pixels and still ends with empty
  // bins.
  const std::vector<std::uint8_t> unselected(16, 127);
  EXPECT_EQ(plane_counts(plane.data(), 4, 4, 4, unselected.data(), 4, 0), Counts(256, 0));
  Counts h(256, 7);
  // One null plane, here green, is enough to give zeros, and the old 7s must be overwritten.
  histogram_luma(plane.data(), nullptr, plane.data(), 4, 4, 4, nullptr, 0, h.data(), nullptr, 0);
  EXPECT_EQ(h, Counts(256, 0));
}

TEST(PlaneHistograms, a_mask_byte_of_128_counts_and_127_does_not) {
  const std::vector<std::uint8_t> plane = {10, 20, 30, 40};
  const std::vector<std::uint8_t> mask = {128, 127, 255, 0};
  const Counts h = plane_counts(plane.data(), 2, 2, 2, mask.data(), 2, 0);
  EXPECT_EQ(h[10], 1u);
  EXPECT_EQ(h[20], 0u);
  EXPECT_EQ(h[30], 1u);
  EXPECT_EQ(h[40], 0u);
}

TEST(PlaneHistograms, luminance_uses_fixed_weights_or_saturating_tables) {
  const std::vector<std::uint8_t> r = {255, 1, 255}, g = {255, 1, 0}, b = {255, 1, 0};
  Counts h(256);
  // White and near-black grey keep their own level, 255 and 1, while pure red lands in bin 77,
  // about 0.3 of full scale.
  histogram_luma(r.data(), g.data(), b.data(), 3, 1, 3, nullptr, 0, h.data(), nullptr, 0);
  EXPECT_EQ(h[255], 1u);
  EXPECT_EQ(h[1], 1u);
  EXPECT_EQ(h[77], 1u);

  std::vector<std::uint8_t> half(256);
  for (int i = 0; i < 256; ++i) half[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i / 2);
  const GrayWeights weights{half.data(), half.data(), half.data()};
  // The bins still hold the previous result, so a count of 1 in bin 255 also proves they were
  // cleared. The tables halve each channel and the sum is taken: (1, 1, 1) gives 0 and (255, 0, 0)
  // gives 127.
  histogram_luma(r.data(), g.data(), b.data(), 3, 1, 3, nullptr, 0, h.data(), &weights, 0);
  EXPECT_EQ(h[255], 1u) << "127 + 127 + 127 saturates";
  EXPECT_EQ(h[0], 1u);
  EXPECT_EQ(h[127], 1u);
}

TEST(PlaneHistograms, counts_match_a_plain_count_for_one_and_sixteen_threads) {
  // Each row ends in 24 padding bytes that also get random values, so a count that runs past the
  // columns differs from the plain one.
  const int rows = 700, cols = 1000, stride = 1024;
  std::vector<std::uint8_t> plane(static_cast<std::size_t>(rows) * stride), mask(plane.size());
  std::mt19937 rng(3);
  // About one sample in seven is forced to 200, which puts some 100,000 pixels in one bin, more
  // than a 16-bit counter can hold. The fixed seed repeats the same data on each run.
  for (auto& v : plane) v = static_cast<std::uint8_t>(rng() % 7 == 0 ? 200 : rng());
  for (auto& v : mask) v = static_cast<std::uint8_t>(rng());
  Counts plain(256, 0), plain_masked(256, 0);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * stride + x;
      ++plain[plane[at]];
      // The same cut-off as the mask test above, 128 and up, written out independently of the code
      // under test.
      if (mask[at] >= 128) ++plain_masked[plane[at]];
    }
  for (int threads : {1, 16}) {
    EXPECT_EQ(plane_counts(plane.data(), stride, rows, cols, nullptr, 0, threads), plain) << threads;
    EXPECT_EQ(plane_counts(plane.data(), stride, rows, cols, mask.data(), stride, threads), plain_masked) << threads;
  }
}

}  // namespace
}  // namespace photodoc::fast
