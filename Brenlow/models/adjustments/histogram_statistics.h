#pragma once

// The numbers behind the Histogram dialog (and the Equalize dialog's
// labels): the statistics of one 256-bin histogram with the count and
// percentile at a chosen level, fixed-point texts, the graph's bar heights
// and the level under a position. Every histogram is brought to 256 bins
// first. Pure functions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenlow {

struct WexoHistogramStatistics {
  std::uint64_t total = 0;
  // Mean and standard deviation (the sample one, n − 1) in hundredths.
  std::optional<std::int32_t> mean;
  std::optional<std::int32_t> stdDev;
  std::optional<std::int32_t> median;
  // Only when a level was asked for.
  std::optional<std::uint64_t> levelCount;
  // Share at or below the level, in hundredths of a percent.
  std::optional<std::int32_t> percentile;
  bool operator==(const WexoHistogramStatistics&) const = default;
};

WexoHistogramStatistics histogramStatistics(const std::vector<std::uint32_t>& histogram,
                                            std::optional<std::int64_t> level = std::nullopt);

// 12345 with 2 decimals is "123.45", −5 is "-0.05"; none is empty.
std::string fixedPointText(std::optional<std::int32_t> value, int decimals);

// 256 heights for a graph `height` points high (2 of them kept free): bins
// above four times the mean non-empty bin are drawn full, every non-empty
// bin at least 1.
std::vector<std::int64_t> histogramBarHeights(const std::vector<std::uint32_t>& histogram, std::int64_t height);

// The level under x in a graph `width` wide; none outside 0 ≤ x < width.
std::optional<std::int64_t> histogramLevel(double x, double width);

// The dialogs' labels.
namespace histogram_labels {
inline constexpr std::string_view mean = "Mean:";
inline constexpr std::string_view stdDev = "Std Dev:";
inline constexpr std::string_view median = "Median:";
inline constexpr std::string_view pixels = "Pixels:";
inline constexpr std::string_view level = "Level:";
inline constexpr std::string_view count = "Count:";
inline constexpr std::string_view percentile = "Percentile:";
}  // namespace histogram_labels

}  // namespace brenlow
