/*
 * Prepares histogram figures for display: statistics, fixed-point text, bar heights and the level
 * under a position. The statistics and the bars first pass their input through histogramBins256,
 * and the bar loop indexes 256 bins on that basis. The statistics come from the raster facade as
 * named numbers, capped where the result field is 32 bits wide.
 */
#include "Brenlow/models/adjustments/histogram_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Brenlow/models/adjustments/adjustment_validation.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"

namespace brenlow {

namespace {

std::int32_t to_int32(std::uint64_t v) {
  return static_cast<std::int32_t>(std::min<std::uint64_t>(v, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

WexoHistogramStatistics histogramStatistics(const std::vector<std::uint32_t>& histogram,
                                            std::optional<std::int64_t> level) {
  const std::vector<std::uint32_t> bins = histogramBins256(histogram);
  const std::vector<std::uint64_t> counts(bins.begin(), bins.end());
  // −1 stands for no level. A key absent from the answer leaves its field empty, except total,
  // which becomes 0.
  const auto answer = skiabridge::tone_histogram_statistics(counts, level.value_or(-1));
  const auto read = [&answer](const char* key) -> std::optional<std::uint64_t> {
    auto found = answer.find(key);
    if (found == answer.end()) return std::nullopt;
    return found->second;
  };
  WexoHistogramStatistics out;
  out.total = read("total").value_or(0);
  if (auto v = read("mean")) out.mean = to_int32(*v);
  if (auto v = read("stdDev")) out.stdDev = to_int32(*v);
  if (auto v = read("median")) out.median = to_int32(*v);
  if (level) {
    out.levelCount = read("levelCount");
    if (auto v = read("percentile")) out.percentile = to_int32(*v);
  }
  return out;
}

std::string fixedPointText(std::optional<std::int32_t> value, int decimals) {
  if (!value) return {};
  const std::int64_t v = *value;
  std::int64_t q = 1;
  for (int i = 0; i < decimals; ++i) q *= 10;
  // The value was widened to 64 bits, so negating the smallest 32-bit number cannot overflow. The
  // sign is added separately because −5 with 2 decimals has a whole part of 0, which carries none.
  const std::int64_t m = v < 0 ? -v : v;
  std::string fraction = std::to_string(m % q);
  if (static_cast<int>(fraction.size()) < decimals) fraction.insert(0, decimals - fraction.size(), '0');
  return (v < 0 ? "-" : "") + std::to_string(m / q) + (decimals > 0 ? "." + fraction : "");
}

std::vector<std::int64_t> histogramBarHeights(const std::vector<std::uint32_t>& histogram, std::int64_t height) {
  const std::vector<std::uint32_t> h = histogramBins256(histogram);
  std::vector<std::int64_t> out(256, 0);
  const std::int64_t usable = height - 2;
  std::uint64_t total = 0, top = 0, nonEmpty = 0;
  for (std::uint32_t c : h) {
    total += c;
    top = std::max<std::uint64_t>(top, c);
    if (c > 0) ++nonEmpty;
  }
  if (usable < 1 || nonEmpty == 0 || top == 0) return out;
  // The cap keeps one tall bin from flattening the rest: nine bins of 10 and one of 910 give
  // min(400, 910) = 400. With 100 usable points the tall bin gets 100 and the others 2.5, rounded
  // to 3.
  const std::uint64_t scale = std::min<std::uint64_t>(4 * total / nonEmpty, top);
  for (std::size_t i = 0; i < 256; ++i) {
    const std::uint64_t c = h[i];
    if (c == 0) continue;
    if (c > scale) {
      out[i] = usable;
      continue;
    }
    const double bar = std::round(static_cast<double>(c) / static_cast<double>(scale) * static_cast<double>(usable));
    out[i] = std::max<std::int64_t>(static_cast<std::int64_t>(bar), 1);
  }
  return out;
}

std::optional<std::int64_t> histogramLevel(double x, double width) {
  // The negated form makes NaN fail too. Passing it also means width is above 0, so the division
  // is defined.
  if (!(x >= 0 && x < width)) return std::nullopt;
  return std::clamp<std::int64_t>(static_cast<std::int64_t>(x / width * 256.0), 0, 255);
}

}  // namespace brenlow
