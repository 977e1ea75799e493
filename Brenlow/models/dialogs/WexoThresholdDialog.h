#pragma once

// The Threshold dialog's state and rules: one level from 1 to 255, as typed
// and as the histogram marker shows it, the preset mapping, the preview on
// appearance and on each change, OK, Cancel and Alt's Reset; and the
// histogram control's geometry (bars, marker, the level a drag gives). It
// hands values to its opener's closures and never touches a document. Main
// thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/adjustments/adjustment_records.h"
#include "Brenlow/models/dialogs/dialog_presets.h"

namespace platform {
class UserDefaults;
}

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

class WexoThresholdDialog {
 public:
  struct Closures {
    std::function<void(const WexoThresholdValues&)> onPreview;
    std::function<void()> onResetPreview;
    std::function<void(const WexoThresholdValues&)> onApply;
    std::function<void()> onCancel;
  };
  static constexpr const char* kPresetControl = "threshold";

  WexoThresholdDialog(WexoThresholdConfiguration configuration, Closures closures);

  const WexoThresholdConfiguration& configuration() const { return configuration_; }
  const std::string& levelText() const { return levelText_; }
  // The marker's level; the last good one while the text reads as none.
  std::int64_t thresholdLevel() const { return thresholdLevel_; }
  bool previewEnabled() const { return previewEnabled_; }
  bool optionHeld() const { return optionHeld_; }
  const std::optional<std::string>& validationMessage() const { return validationMessage_; }

  // Every keystroke; a level from 1 to 255 moves the marker and previews.
  void setLevelText(const std::string& text);
  // The histogram control; clamped to 1…255.
  void setMarkerLevel(std::int64_t level);
  void setPreviewEnabled(bool on);
  void setOptionHeld(bool held) { optionHeld_ = held; }

  WexoPresetValues factoryPresetValues() const;
  WexoPresetValues presetValues() const;
  void applyPreset(const WexoPresetValues& values);
  // The stored default preset applies; without a change the opening level previews.
  void appear(const platform::UserDefaults& defaults);

  void ok();
  void cancelOrReset();

 private:
  std::optional<WexoThresholdValues> validate();
  void previewRequest();
  void setLevel(std::int64_t level);

  WexoThresholdConfiguration configuration_;
  Closures closures_;
  std::string levelText_;
  std::int64_t thresholdLevel_;
  bool previewEnabled_ = true;
  bool optionHeld_ = false;
  std::optional<std::string> validationMessage_;
};

}  // namespace brenlow
