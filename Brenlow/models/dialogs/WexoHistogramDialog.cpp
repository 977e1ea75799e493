/*
 * Picks the histogram of the selected band and turns its statistics into label and value texts,
 * for the whole histogram or for the hovered level.
 */
#include "Brenlow/models/dialogs/WexoHistogramDialog.h"

namespace brenlow {

void WexoHistogramDialog::selectBand(std::int64_t band) {
  selectedBand_ = band;
  hoveredLevel_.reset();
}

void WexoHistogramDialog::hover(std::optional<double> x, double width) {
  // A pointer that has left the graph clears the level.
  hoveredLevel_ = x ? histogramLevel(*x, width) : std::nullopt;
}

const std::vector<std::uint32_t>& WexoHistogramDialog::shownBins() const {
  // Static, so the returned reference stays valid when there are no bins to show.
  static const std::vector<std::uint32_t> none;
  // Without band controls the first histogram is shown, whatever selectedBand_ holds.
  const std::int64_t at = configuration_.showsBandControls ? selectedBand_ : 0;
  const auto& bands = configuration_.histograms.bands;
  if (at < 0 || at >= static_cast<std::int64_t>(bands.size())) return none;
  return bands[static_cast<std::size_t>(at)];
}

std::vector<WexoHistogramDialog::Row> WexoHistogramDialog::wholeRows() const {
  const WexoHistogramStatistics s = histogramStatistics(shownBins());
  return {{histogram_labels::mean, fixedPointText(s.mean, 2)},
          {histogram_labels::stdDev, fixedPointText(s.stdDev, 2)},
          {histogram_labels::median, s.median ? std::to_string(*s.median) : std::string()},
          {histogram_labels::pixels, std::to_string(s.total)}};
}

std::vector<WexoHistogramDialog::Row> WexoHistogramDialog::levelRows() const {
  // The three labels are returned even when there are no values, so the number of rows stays
  // constant.
  std::vector<Row> rows{{histogram_labels::level, {}}, {histogram_labels::count, {}}, {histogram_labels::percentile, {}}};
  if (!hoveredLevel_) return rows;
  const WexoHistogramStatistics s = histogramStatistics(shownBins(), hoveredLevel_);
  // A level without a count leaves the values empty.
  if (!s.levelCount) return rows;
  rows[0].value = std::to_string(*hoveredLevel_);
  rows[1].value = std::to_string(*s.levelCount);
  rows[2].value = fixedPointText(s.percentile, 2);
  return rows;
}

}  // namespace brenlow
