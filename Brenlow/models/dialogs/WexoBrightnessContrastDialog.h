#pragma once

// The Brightness/Contrast dialog's state and rules: two levels from -range
// to range, an optional channel, the preset mapping and the preview,
// OK, Cancel and Alt's Reset. It hands values to its opener's closures and
// never touches a document. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Brenlow/models/adjustments/adjustment_records.h"
#include "Brenlow/models/dialogs/WexoAdjustDialogFlow.h"
#include "Brenlow/models/dialogs/dialog_presets.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoBrightnessContrastDialog {
 public:
  using Closures = WexoAdjustDialogClosures<WexoBrightnessContrastValues>;
  static constexpr const char* kPresetControl = "brightness-contrast";

  WexoBrightnessContrastDialog(WexoBrightnessContrastConfiguration configuration, Closures closures);

  const WexoBrightnessContrastConfiguration& configuration() const { return configuration_; }
  std::int64_t brightness() const { return brightness_; }
  std::int64_t contrast() const { return contrast_; }
  std::int64_t selectedChannel() const { return selectedChannel_; }
  // The Channel row shows with two or more titles.
  bool showsChannels() const { return configuration_.channelTitles.size() >= 2; }
  bool previewEnabled() const { return previewEnabled_; }
  bool optionHeld() const { return optionHeld_; }
  const std::optional<std::string>& validationMessage() const { return validationMessage_; }
  // Channel -1 is the composite.
  WexoBrightnessContrastValues values() const;

  // Each change asks for a preview.
  void setBrightness(std::int64_t level);
  void setContrast(std::int64_t level);
  void setSelectedChannel(std::int64_t index);
  void setPreviewEnabled(bool on);
  void setOptionHeld(bool held) { optionHeld_ = held; }

  WexoPresetValues factoryPresetValues() const;
  WexoPresetValues presetValues() const;
  void applyPreset(const WexoPresetValues& values);
  // The stored default preset, when there is one, applies at once.
  void appear(const platform::UserDefaults& defaults);

  void ok();
  void cancelOrReset();

 private:
  bool validate();
  void previewRequest();

  WexoBrightnessContrastConfiguration configuration_;
  Closures closures_;
  std::int64_t brightness_;
  std::int64_t contrast_;
  std::int64_t selectedChannel_ = 0;
  bool previewEnabled_ = true;
  bool optionHeld_ = false;
  std::optional<std::string> validationMessage_;
};

}  // namespace brenlow
