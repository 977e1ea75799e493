#pragma once

// The Posterize dialog's state and rules: the count of levels per channel,
// 2 to 255, as typed and as the slider shows it, the preset mapping, the
// preview, OK, Cancel and Alt's Reset. It hands values to its opener's
// closures and never touches a document. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Brenlow/models/adjustments/adjustment_records.h"
#include "Brenlow/models/dialogs/dialog_presets.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoPosterizeDialog {
 public:
  struct Closures {
    std::function<void(const WexoPosterizeValues&)> onPreview;
    std::function<void()> onResetPreview;
    std::function<void(const WexoPosterizeValues&)> onApply;
    std::function<void()> onCancel;
  };
  static constexpr const char* kPresetControl = "posterize";

  WexoPosterizeDialog(WexoPosterizeConfiguration configuration, Closures closures);

  const WexoPosterizeConfiguration& configuration() const { return configuration_; }
  const std::string& levelsText() const { return levelsText_; }
  // The slider's count; the last good one while the text reads as none.
  std::int64_t levels() const { return levels_; }
  bool previewEnabled() const { return previewEnabled_; }
  bool optionHeld() const { return optionHeld_; }
  const std::optional<std::string>& validationMessage() const { return validationMessage_; }

  // Every keystroke; a count from 2 to 255 moves the slider and previews.
  void setLevelsText(const std::string& text);
  // The slider; clamped to 2…255.
  void setSliderLevels(std::int64_t levels);
  void setPreviewEnabled(bool on);
  void setOptionHeld(bool held) { optionHeld_ = held; }

  WexoPresetValues factoryPresetValues() const;
  WexoPresetValues presetValues() const;
  void applyPreset(const WexoPresetValues& values);
  // The stored default preset applies; without a change the opening count previews.
  void appear(const platform::UserDefaults& defaults);

  void ok();
  void cancelOrReset();

 private:
  std::optional<WexoPosterizeValues> validate();
  void previewRequest();
  void setLevels(std::int64_t levels);

  WexoPosterizeConfiguration configuration_;
  Closures closures_;
  std::string levelsText_;
  std::int64_t levels_;
  bool previewEnabled_ = true;
  bool optionHeld_ = false;
  std::optional<std::string> validationMessage_;
};

}  // namespace brenlow
