/*
 * Computes the histogram's drawing and the level under a drag, and sets up the shared one-number
 * dialog for 1 to 255. Marker position and drag level use the same scale of 255 across the width,
 * so the marker follows the pointer.
 */
#include "Brenlow/models/dialogs/WexoThresholdDialog.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/models/adjustments/adjustment_validation.h"

namespace brenlow {

ThresholdHistogramGeometry thresholdHistogramGeometry(const std::vector<std::uint32_t>& histogram,
                                                      std::int64_t level, double w, double h) {
  ThresholdHistogramGeometry g;
  g.plotHeight = h - 18;
  const std::size_t count = std::min<std::size_t>(histogram.size(), 256);
  double scale = 0;
  for (std::size_t i = 0; i < count; ++i) scale = std::max(scale, static_cast<double>(histogram[i]));
  // An empty or all-zero histogram would otherwise divide by zero.
  if (scale < 1) scale = 1;
  const double room = std::max(g.plotHeight - 4, 1.0);
  // The tallest bin fills the room: at h = 118 the plot is 100 high and the room 96, so that bar
  // starts at 3 and one half as tall at 51.
  for (std::size_t i = 0; i < count; ++i) {
    const double b = histogram[i] / scale * room;
    g.bars.push_back({static_cast<double>(i) * w / 256, g.plotHeight - b - 1, std::max(w / 256, 1.0), b});
  }
  g.markerX = static_cast<double>(level) / 255 * w;
  return g;
}

// On a width of 510, x = 100 gives level 50; x = 0 computes 0 and is raised to 1.
std::int64_t thresholdLevelAt(double x, double width) {
  const double w = std::max(width, 1.0);
  const double v = std::round(std::clamp(x, 0.0, w) / w * 255);
  return std::clamp<std::int64_t>(static_cast<std::int64_t>(v), 1, 255);
}

// The check keeps its own copy of the configuration, because the base is built before
// `configuration_` exists.
WexoThresholdDialog::WexoThresholdDialog(WexoThresholdConfiguration configuration, Closures closures)
    : WexoSingleLevelDialog(configuration.thresholdLevel,
                            {1, 255, kPresetControl, "level",
                             [checked = configuration](std::string_view text, std::int64_t* level,
                                                         std::string* sentence) {
                               return validateThresholdText(text, checked, level, sentence);
                             }},
                            std::move(closures)),
      configuration_(std::move(configuration)) {}

}  // namespace brenlow
