/*
 * Turns 256 level counts into the scaled integers and flags of HistogramStats. One pass gathers
 * the total and the two level sums, from which the mean and deviation follow, while the median and
 * percentile come from running counts. A figure that the total or the asked level cannot support
 * keeps its zero and a false flag.
 */
#include "raster-engine/adjustments/histogram_stats.h"

#include <algorithm>
#include <cmath>

namespace photodoc {

double HistogramMoments::sample_variance() const {
  if (total < 2) return 0.0;
  const auto n = static_cast<double>(total);
  // Rounding can leave a tiny negative difference when the levels barely vary, and the caller
  // takes a square root, so it is held at 0. Levels 10 and 20 once each give (500 - 900 / 2) / 1 =
  // 50.
  return std::max(0.0, (sum_sq - sum * sum / n) / (n - 1.0));
}

HistogramMoments histogram_moments(const std::uint64_t* counts) {
  HistogramMoments m;
  for (int i = 0; i < 256; ++i) {
    const auto c = static_cast<double>(counts[i]);
    m.total += counts[i];
    m.sum += i * c;
    m.sum_sq += static_cast<double>(i * i) * c;
  }
  return m;
}

std::int32_t histogram_median(const std::uint64_t* counts, std::uint64_t total) {
  if (total == 0) return 0;
  // Four pixels give 2, the lower of the middle pair; five give 3.
  const std::uint64_t half = total / 2 + total % 2;  // (total + 1) / 2 without overflow
  std::uint64_t running = 0;
  for (std::int32_t i = 0; i < 256; ++i) {
    running += counts[i];
    if (running >= half) return i;
  }
  return 255;
}

HistogramStats histogram_stats(const std::uint64_t* counts, std::uint32_t level) {
  HistogramStats out;
  const HistogramMoments m = histogram_moments(counts);
  out.total = m.total;
  if (level <= 255) {
    out.level_count = counts[level];
    out.has_level_count = true;
  }
  // The level count is already set here, so an empty histogram still reports it as a known 0.
  if (m.total == 0) return out;
  const auto total = static_cast<double>(m.total);
  out.mean_x100 = static_cast<std::int32_t>(std::round(m.sum / total * 100.0));
  out.has_mean = true;
  out.median = histogram_median(counts, m.total);
  out.has_median = true;
  if (m.total > 1) {
    out.stddev_x100 = static_cast<std::int32_t>(std::round(std::sqrt(m.sample_variance()) * 100.0));
    out.has_stddev = true;
  }
  if (level <= 255) {
    std::uint64_t below = 0;
    for (std::uint32_t i = 0; i <= level; ++i) below += counts[i];
    out.percentile_x100 = static_cast<std::int32_t>(std::round(static_cast<double>(below) / total * 10000.0));
    out.has_percentile = true;
  }
  return out;
}

}  // namespace photodoc
