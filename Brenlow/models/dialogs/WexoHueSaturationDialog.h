#pragma once

// The Hue/Saturation dialog's state and rules: master shifts of hue,
// saturation and lightness, the same three for six colour ranges, Colorize,
// the sample colour, the preset mapping and the preview, OK, Cancel and
// Alt's Reset. It hands values to its opener's closures and never touches a
// document. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/adjustments/adjustment_records.h"
#include "Brenlow/models/dialogs/WexoAdjustDialogFlow.h"
#include "Brenlow/models/dialogs/dialog_presets.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoHueSaturationDialog {
 public:
  using Closures = WexoAdjustDialogClosures<WexoHueSaturationValues>;
  static constexpr const char* kPresetControl = "hue-saturation";
  // "Master", then the six colour ranges R, Y, G, C, B, M.
  static const std::vector<std::string>& rangeTitles();

  WexoHueSaturationDialog(WexoHueSaturationConfiguration configuration, Closures closures);

  const WexoHueSaturationConfiguration& configuration() const { return configuration_; }
  std::int64_t editRange() const { return editRange_; }
  bool colorize() const { return colorize_; }
  bool previewEnabled() const { return previewEnabled_; }
  bool optionHeld() const { return optionHeld_; }
  const std::optional<std::string>& validationMessage() const { return validationMessage_; }
  WexoHueSaturationValues values() const;

  // The edited target's numbers (the master shifts or a range's row):
  // 0 hue, 1 saturation, 2 lightness.
  std::int64_t editedValue(int which) const;
  void setEditedValue(int which, std::int64_t value);
  // The slider extents of the edited target.
  std::pair<std::int64_t, std::int64_t> sliderRange(int which) const;
  bool slidersSigned() const { return !(colorize_ && editRange_ == 0); }
  bool rangeEnabled(std::int64_t range) const { return range == 0 || !colorize_; }
  std::string rangeHelp(std::int64_t range) const;
  // Choosing a range asks for no preview: no value changed.
  void setEditRange(std::int64_t range);
  void setColorize(bool on);
  void setPreviewEnabled(bool on);
  void setOptionHeld(bool held) { optionHeld_ = held; }
  // Hue, saturation, brightness of the sample swatch, each 0…1.
  std::array<double, 3> sampleHSB() const;

  WexoPresetValues factoryPresetValues() const;
  WexoPresetValues presetValues() const;
  void applyPreset(const WexoPresetValues& values);
  void appear(const platform::UserDefaults& defaults);

  void ok();
  void cancelOrReset();

 private:
  static WexoPresetValues presetOf(std::int64_t hue, std::int64_t saturation, std::int64_t lightness, bool colorize,
                                   const std::vector<std::vector<std::int64_t>>& ranges);
  bool validate();
  void previewRequest();

  WexoHueSaturationConfiguration configuration_;
  Closures closures_;
  std::int64_t hue_;
  std::int64_t saturation_;
  std::int64_t lightness_;
  bool colorize_;
  std::vector<std::vector<std::int64_t>> rangeValues_;
  std::int64_t editRange_ = 0;
  bool previewEnabled_ = true;
  bool optionHeld_ = false;
  std::optional<std::string> validationMessage_;
};

}  // namespace brenlow
