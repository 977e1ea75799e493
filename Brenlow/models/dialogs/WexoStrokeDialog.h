#pragma once

// The Stroke dialog's state: width and opacity texts, location and blend
// mode, remembered across launches. OK with two valid numbers hands them to
// onOK; an invalid one is named through the alert and the dialog stays
// open. The stroke always takes the foreground colour. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "Brenlow/models/dialogs/WexoFillDialog.h"
#include "Brenlow/models/dialogs/fill_stroke_dialog_parts.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

struct WexoStrokeDialogValues {
  std::int64_t width = 1;  // pixels, 1-250
  WexoDivuzStrokeLocation location = WexoDivuzStrokeLocation::inside;
  double opacity = 100;  // percent
  WexoDivuzFillMode mode = WexoDivuzFillMode::normal;

  bool operator==(const WexoStrokeDialogValues&) const = default;

  static constexpr const char* kWidthKey = "bq.edit.stroke.width";
  static constexpr const char* kLocationKey = "bq.edit.stroke.location";
  static constexpr const char* kOpacityKey = "bq.edit.stroke.opacity";
  static constexpr const char* kModeKey = "bq.edit.stroke.mode";
  static constexpr std::int64_t kMaxWidth = 250;

  static WexoStrokeDialogValues load(const platform::UserDefaults& defaults);
  void store(platform::UserDefaults& defaults) const;
};

class WexoStrokeDialog {
 public:
  WexoStrokeDialog(std::function<void(const WexoStrokeDialogValues&)> onOK, std::function<void()> onCancel,
                   WexoStrokeDialogValues values);

  const WexoStrokeDialogValues& values() const { return values_; }
  void setLocation(WexoDivuzStrokeLocation location) { values_.location = location; }
  void setMode(WexoDivuzFillMode mode) { values_.mode = mode; }
  const std::string& widthText() const { return width_text_; }
  const std::string& opacityText() const { return opacity_text_; }
  void setWidthText(const std::string& text) { width_text_ = filterDigits(text); }
  void setOpacityText(const std::string& text) { opacity_text_ = filterDigits(text); }

  // The width (field 0) is checked first, then the opacity (field 1).
  void commit(const WexoNumberAlert& alert) const;
  void cancel() const;

 private:
  std::function<void(const WexoStrokeDialogValues&)> on_ok_;
  std::function<void()> on_cancel_;
  WexoStrokeDialogValues values_;
  std::string width_text_;
  std::string opacity_text_;
};

}  // namespace brenlow
