#pragma once

// The Fill dialog's state: what fills, the blend mode, the opacity text and
// Preserve Transparency, with the values remembered across launches. The
// dialog fills nothing itself: OK with a valid opacity hands the values to
// onOK, an invalid one asks for a number through `alert` and stays open;
// the caller closes the window. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Brenlow/models/dialogs/fill_stroke_dialog_parts.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

struct WexoFillDialogValues {
  WexoDivuzFillUse use = WexoDivuzFillUse::foreground;
  double opacity = 100;  // percent
  WexoDivuzFillMode mode = WexoDivuzFillMode::normal;
  bool preserveTransparency = false;

  bool operator==(const WexoFillDialogValues&) const = default;

  static constexpr const char* kUseKey = "bq.edit.fill.use";
  static constexpr const char* kOpacityKey = "bq.edit.fill.opacity";
  static constexpr const char* kModeKey = "bq.edit.fill.mode";
  static constexpr const char* kPreserveKey = "bq.edit.fill.preserveTransparency";

  // A remembered Pattern without a pattern, or Content-Aware where it
  // cannot run, opens as Foreground Color.
  static WexoFillDialogValues load(const platform::UserDefaults& defaults, bool hasPattern, bool contentAwareAvailable);
  void store(platform::UserDefaults& defaults) const;
};

// The sentence and the position of the field at fault; the widget shows it
// and returns the focus to that field.
using WexoNumberAlert = std::function<void(const std::string& message, int field)>;

// The opacity an OK takes from the field at `field`: a whole number of 1 to
// 100; otherwise `alert` has been given the sentence and there is none.
std::optional<std::int64_t> opacityForOK(const std::string& text, int field, const WexoNumberAlert& alert);

class WexoFillDialog {
 public:
  WexoFillDialog(bool hasPattern, std::string patternName, std::optional<std::string> contentAwareReason,
                 std::function<void(const WexoFillDialogValues&)> onOK, std::function<void()> onCancel,
                 WexoFillDialogValues values);

  bool hasPattern() const { return has_pattern_; }
  const std::optional<std::string>& contentAwareReason() const { return reason_; }
  const WexoFillDialogValues& values() const { return values_; }
  void setUse(WexoDivuzFillUse use) { values_.use = use; }
  void setMode(WexoDivuzFillMode mode) { values_.mode = mode; }
  void setPreserveTransparency(bool on) { values_.preserveTransparency = on; }
  const std::string& opacityText() const { return opacity_text_; }
  // Typing keeps the first three numeric characters.
  void setOpacityText(const std::string& text) { opacity_text_ = filterDigits(text); }

  // The note under the source: the Content-Aware reason or description, the
  // pattern's name, the hint to define one, or none.
  std::optional<std::string> note() const;
  bool okEnabled() const;
  // OK (button or Return): a whole opacity of 1 to 100 goes to onOK;
  // otherwise `alert` gets the sentence and nothing else happens.
  void commit(const WexoNumberAlert& alert) const;
  void cancel() const;

 private:
  bool has_pattern_;
  std::string pattern_name_;
  std::optional<std::string> reason_;
  std::function<void(const WexoFillDialogValues&)> on_ok_;
  std::function<void()> on_cancel_;
  WexoFillDialogValues values_;
  std::string opacity_text_;
};

}  // namespace brenlow
