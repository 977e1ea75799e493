#pragma once

// Statistics of a 256-bin histogram, as the Histogram palette shows them:
// scaled integers, each with a flag saying whether it could be computed.

#include <cstdint>

namespace photodoc {

struct HistogramStats {
  std::uint64_t total = 0;          // counted pixels
  std::int32_t mean_x100 = 0;       // mean level x 100
  std::int32_t stddev_x100 = 0;     // sample standard deviation (n - 1) x 100
  std::int32_t median = 0;          // first level whose running count reaches (total + 1) / 2
  std::uint64_t level_count = 0;    // count of the asked level
  std::int32_t percentile_x100 = 0;  // share at or below the asked level, in 1/10000
  bool has_mean = false;
  bool has_stddev = false;
  bool has_median = false;
  bool has_level_count = false;
  bool has_percentile = false;
};

// Sums over 256 bins, in double precision beside the exact total.
struct HistogramMoments {
  std::uint64_t total = 0;
  double sum = 0;     // sum of level x count
  double sum_sq = 0;  // sum of level^2 x count

  double mean() const { return total == 0 ? 0.0 : sum / static_cast<double>(total); }
  // (sum_sq - sum^2 / total) / (total - 1), never negative; 0 below two pixels.
  double sample_variance() const;
};
HistogramMoments histogram_moments(const std::uint64_t* counts);

// The first level whose running count reaches (total + 1) / 2; 255 when
// none does, 0 for an empty histogram.
std::int32_t histogram_median(const std::uint64_t* counts, std::uint64_t total);

// `counts` holds 256 bins. A level above 255 (a negative one passed as
// unsigned included) leaves the level count and the percentile out. Scaled
// values are rounded to nearest, halves away from zero.
HistogramStats histogram_stats(const std::uint64_t* counts, std::uint32_t level);

}  // namespace photodoc
