#pragma once

// The read-only Histogram dialog: the shown channel, the level under the
// pointer, and the statistics texts of both columns. Both footer buttons
// only close it; it changes nothing outside itself. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/adjustments/adjustment_records.h"
#include "Brenlow/models/adjustments/histogram_statistics.h"

namespace brenlow {

class WexoHistogramDialog {
 public:
  WexoHistogramDialog(WexoHistogramConfiguration configuration, std::function<void()> onClose)
      : configuration_(std::move(configuration)), onClose_(std::move(onClose)) {}

  const WexoHistogramConfiguration& configuration() const { return configuration_; }
  std::int64_t selectedBand() const { return selectedBand_; }
  // Also clears the hovered level.
  void selectBand(std::int64_t band);
  const std::optional<std::int64_t>& hoveredLevel() const { return hoveredLevel_; }
  void setHoveredLevel(std::optional<std::int64_t> level) { hoveredLevel_ = level; }
  // The pointer over a graph `width` wide, or leaving it (none).
  void hover(std::optional<double> x, double width);

  // The bins the graph draws: empty for a band without a histogram.
  const std::vector<std::uint32_t>& shownBins() const;

  struct Row {
    std::string_view label;
    std::string value;
  };
  // Mean, Std Dev, Median, Pixels.
  std::vector<Row> wholeRows() const;
  // Level, Count, Percentile; values empty while no level is hovered.
  std::vector<Row> levelRows() const;

  void close() const {
    if (onClose_) onClose_();
  }

 private:
  WexoHistogramConfiguration configuration_;
  std::function<void()> onClose_;
  std::int64_t selectedBand_ = 0;
  std::optional<std::int64_t> hoveredLevel_;
};

}  // namespace brenlow
