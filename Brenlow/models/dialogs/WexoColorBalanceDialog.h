#pragma once

// The Color Balance dialog's state and rules: nine levels (three tonal
// bands of Cyan–Red, Magenta–Green and Yellow–Blue), one band shown at a
// time, Preserve Luminosity, the preset mapping, the preview, OK, Cancel and
// Alt's Reset. It hands values to its opener's closures and never touches a
// document. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/adjustments/adjustment_records.h"
#include "Brenlow/models/dialogs/WexoAdjustDialogFlow.h"
#include "Brenlow/models/dialogs/dialog_presets.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoColorBalanceDialog {
 public:
  using Closures = WexoAdjustDialogClosures<WexoColorBalanceValues>;
  static constexpr const char* kPresetControl = "color-balance";

  WexoColorBalanceDialog(WexoColorBalanceConfiguration configuration, Closures closures);

  const WexoColorBalanceConfiguration& configuration() const { return configuration_; }
  const std::vector<std::vector<std::int64_t>>& levels() const { return levels_; }
  ColorBalanceAdjustmentBand selectedBand() const { return selectedBand_; }
  bool preserveLuminosity() const { return preserveLuminosity_; }
  bool previewEnabled() const { return previewEnabled_; }
  bool optionHeld() const { return optionHeld_; }
  const std::optional<std::string>& validationMessage() const { return validationMessage_; }
  WexoColorBalanceValues values() const { return {levels_, preserveLuminosity_}; }

  // The shown band's level of axis 0…2; 0 where the band or axis is missing.
  std::int64_t level(int axis) const;
  // "+30" above 0, "0", "-7".
  std::string levelText(int axis) const;
  // A slider: clamped to −range…range.
  void setSliderLevel(int axis, std::int64_t value);
  // A field: a signed whole number within the range, else ignored.
  void setLevelText(int axis, std::string_view text);
  // No preview: no value changed.
  void selectBand(ColorBalanceAdjustmentBand band);
  void setPreserveLuminosity(bool on);
  void setPreviewEnabled(bool on);
  void setOptionHeld(bool held) { optionHeld_ = held; }

  static WexoPresetValues presetParams(const std::vector<std::vector<std::int64_t>>& levels, bool preserve);
  WexoPresetValues factoryPresetValues() const {
    return presetParams(configuration_.levels, configuration_.preserveLuminosity);
  }
  WexoPresetValues presetValues() const { return presetParams(levels_, preserveLuminosity_); }
  void applyPreset(const WexoPresetValues& values);
  // The stored default preset applies; without one nothing previews.
  void appear(const platform::UserDefaults& defaults);

  void ok();
  void cancelOrReset();

 private:
  bool validate();
  void previewRequest();
  void storeLevel(int axis, std::int64_t value);

  WexoColorBalanceConfiguration configuration_;
  Closures closures_;
  std::vector<std::vector<std::int64_t>> levels_;
  ColorBalanceAdjustmentBand selectedBand_;
  bool preserveLuminosity_;
  bool previewEnabled_ = true;
  bool optionHeld_ = false;
  std::optional<std::string> validationMessage_;
};

}  // namespace brenlow
