/*
 * Restores and saves the stroke settings and turns the dialog's texts into a result. Width and
 * opacity exist twice, as the opening numbers in `values_` and as editable texts; `commit` takes
 * the texts and adds the chosen location and mode. It only hands the result to `onOK`; saving is a
 * separate call to `store`.
 */
#include "Brenlow/models/dialogs/WexoStrokeDialog.h"

#include <algorithm>

#include "platform/user_defaults.h"

namespace brenlow {

// Each setting is checked on its own, so a missing or mistyped entry falls back without losing the
// others. A stored width of 400 becomes 250, and a width saved as text becomes 1.
WexoStrokeDialogValues WexoStrokeDialogValues::load(const platform::UserDefaults& defaults) {
  WexoStrokeDialogValues v;
  const nlohmann::json width = defaults.get_json(kWidthKey);
  v.width = width.is_number_integer() ? std::clamp<std::int64_t>(width.get<std::int64_t>(), 1, kMaxWidth) : 1;
  const nlohmann::json location = defaults.get_json(kLocationKey);
  v.location = strokeLocationFromRaw(location.is_number_integer() ? location.get<std::int64_t>() : 0);
  const nlohmann::json opacity = defaults.get_json(kOpacityKey);
  if (opacity.is_number()) {
    const double percent = opacity.get<double>();
    // Only NaN differs from itself; it gives 100 here, since std::clamp would let it through.
    v.opacity = percent == percent ? std::clamp(percent, 0.0, 100.0) : 100;
  }
  const nlohmann::json mode = defaults.get_json(kModeKey);
  v.mode = fillModeFromRaw(mode.is_number_integer() ? mode.get<std::int64_t>() : 0);
  return v;
}

// The enums are saved as their integer values, so renumbering them would change the meaning of
// settings already stored.
void WexoStrokeDialogValues::store(platform::UserDefaults& defaults) const {
  defaults.set(kWidthKey, width);
  defaults.set(kLocationKey, static_cast<std::int64_t>(location));
  defaults.set(kOpacityKey, opacity);
  defaults.set(kModeKey, static_cast<std::int64_t>(mode));
}

WexoStrokeDialog::WexoStrokeDialog(std::function<void(const WexoStrokeDialogValues&)> onOK,
                                   std::function<void()> onCancel, WexoStrokeDialogValues values)
    : on_ok_(std::move(onOK)),
      on_cancel_(std::move(onCancel)),
      values_(values),
      width_text_(std::to_string(values.width)),
      opacity_text_(percentText(values.opacity)) {}

// Stops at the first invalid text, so one alert appears at a time, and its second argument tells
// which field is meant.
void WexoStrokeDialog::commit(const WexoNumberAlert& alert) const {
  const std::optional<std::int64_t> width = wholeNumberInRange(width_text_, 1, WexoStrokeDialogValues::kMaxWidth);
  if (!width) {
    if (alert) alert(numberRequiredMessage(1, WexoStrokeDialogValues::kMaxWidth, "Width"), 0);
    return;
  }
  const std::optional<std::int64_t> opacity = wholeNumberInRange(opacity_text_, 1, 100);
  if (!opacity) {
    if (alert) alert(numberRequiredMessage(1, 100, "Opacity"), 1);
    return;
  }
  // Works on a copy, leaving the dialog's own values as they were.
  WexoStrokeDialogValues out = values_;
  out.width = *width;
  out.opacity = static_cast<double>(*opacity);
  if (on_ok_) on_ok_(out);
}

void WexoStrokeDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
