#pragma once

// The Threshold dialog's state and rules: one level from 1 to 255, as typed
// and as the histogram marker shows it, under the preset key "level" (the
// shared rules of a one-number dialog); and the histogram control's
// geometry (bars, marker, the level a drag gives). Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Brenlow/models/adjustments/adjustment_records.h"
#include "Brenlow/models/dialogs/WexoSingleLevelDialog.h"

namespace brenlow {

// The histogram control drawn in a w × h frame: the plot is the top h − 18
// points, the marker's pointer sits in the band below.
struct ThresholdHistogramGeometry {
  struct Bar {
    double x, top, width, height;
  };
  double plotHeight = 0;
  std::vector<Bar> bars;
  double markerX = 0;
};
ThresholdHistogramGeometry thresholdHistogramGeometry(const std::vector<std::uint32_t>& histogram,
                                                      std::int64_t level, double width, double height);
// The level a drag at `x` gives on a control `width` wide: 1…255.
std::int64_t thresholdLevelAt(double x, double width);

class WexoThresholdDialog : public WexoSingleLevelDialog<WexoThresholdValues> {
 public:
  static constexpr const char* kPresetControl = "threshold";

  WexoThresholdDialog(WexoThresholdConfiguration configuration, Closures closures);

  const WexoThresholdConfiguration& configuration() const { return configuration_; }
  const std::string& levelText() const { return text(); }
  // The marker's level; the last good one while the text reads as none.
  std::int64_t thresholdLevel() const { return level(); }
  // Every keystroke; a level from 1 to 255 moves the marker and previews.
  void setLevelText(const std::string& text) { setText(text); }
  // The histogram control; clamped to 1…255.
  void setMarkerLevel(std::int64_t level) { setSliderLevel(level); }

 private:
  WexoThresholdConfiguration configuration_;
};

}  // namespace brenlow
