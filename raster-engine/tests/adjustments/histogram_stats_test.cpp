// Statistics of 256-bin histograms: which values exist for which totals,
// and their rounding.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "raster-engine/adjustments/histogram_stats.h"

namespace photodoc {
namespace {

TEST(HistogramStats, an_empty_histogram_has_only_its_total_and_level_count) {
  std::uint64_t counts[256] = {};
  const HistogramStats s = histogram_stats(counts, 12);
  EXPECT_EQ(s.total, 0u);
  EXPECT_TRUE(s.has_level_count);
  EXPECT_EQ(s.level_count, 0u);
  EXPECT_FALSE(s.has_mean || s.has_median || s.has_stddev || s.has_percentile);
}

TEST(HistogramStats, one_pixel_has_no_deviation_and_a_level_past_255_has_no_share) {
  std::uint64_t counts[256] = {};
  counts[200] = 1;
  const HistogramStats s = histogram_stats(counts, 300);
  EXPECT_EQ(s.total, 1u);
  EXPECT_EQ(s.mean_x100, 20000);
  EXPECT_EQ(s.median, 200);
  EXPECT_TRUE(s.has_mean && s.has_median);
  EXPECT_FALSE(s.has_stddev);
  EXPECT_FALSE(s.has_level_count || s.has_percentile);
  EXPECT_FALSE(histogram_stats(counts, static_cast<std::uint32_t>(-1)).has_level_count);
}

TEST(HistogramStats, values_round_half_away_from_zero) {
  // Levels 0 and 1 once each, level 3 twice: mean 1.75, sample variance
  // (0 + 1 + 18 - 49 / 4) / 3 = 2.25, so deviation 1.5; median: the running
  // count reaches (4 + 1) / 2 = 2 at level 1.
  std::uint64_t counts[256] = {};
  counts[0] = 1;
  counts[1] = 1;
  counts[3] = 2;
  const HistogramStats s = histogram_stats(counts, 1);
  EXPECT_EQ(s.mean_x100, 175);
  EXPECT_EQ(s.stddev_x100, 150);
  EXPECT_EQ(s.median, 1);
  EXPECT_EQ(s.level_count, 1u);
  EXPECT_EQ(s.percentile_x100, 5000);
  // Three pixels, one of them at or below level 0: 3333.33 hundredths.
  counts[3] = 1;
  EXPECT_EQ(histogram_stats(counts, 0).percentile_x100, 3333);
  // Odd totals round the half up: 3 pixels need 2 before the median.
  EXPECT_EQ(histogram_stats(counts, 0).median, 1);
}

TEST(HistogramStats, moments_and_median_agree_with_the_statistics) {
  std::uint64_t counts[256] = {};
  for (int i = 0; i < 256; ++i) counts[i] = static_cast<std::uint64_t>((i * 37) % 11);
  const HistogramMoments m = histogram_moments(counts);
  const HistogramStats s = histogram_stats(counts, 0);
  EXPECT_EQ(m.total, s.total);
  EXPECT_EQ(static_cast<std::int32_t>(std::round(m.mean() * 100)), s.mean_x100);
  EXPECT_EQ(static_cast<std::int32_t>(std::round(std::sqrt(m.sample_variance()) * 100)), s.stddev_x100);
  EXPECT_EQ(histogram_median(counts, m.total), s.median);
  EXPECT_EQ(histogram_median(counts, 0), 0);
}

}  // namespace
}  // namespace photodoc
