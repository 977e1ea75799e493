/*
 * Loads remembered fill settings, holds the dialog's edits and, on OK, gives a copy of the values
 * to on_ok_. load replaces a stored value of the wrong type with 100, raw 0 or off, and store
 * writes the same four keys; the dialog itself calls neither. While it is open, typed opacity
 * lives in opacity_text_, and values_.opacity keeps its starting number.
 */
#include "Brenlow/models/dialogs/WexoFillDialog.h"

#include <algorithm>

#include "platform/user_defaults.h"

namespace brenlow {

namespace {

double stored_percent(const platform::UserDefaults& defaults, const char* key) {
  const nlohmann::json value = defaults.get_json(key);
  if (!value.is_number()) return 100;
  const double percent = value.get<double>();
  // NaN is the one number unequal to itself, and clamp would let it through, so it becomes 100. A
  // stored 250 also becomes 100, and -5 becomes 0.
  return percent == percent ? std::clamp(percent, 0.0, 100.0) : 100;
}

}  // namespace

std::optional<std::int64_t> opacityForOK(const std::string& text, int field, const WexoNumberAlert& alert) {
  std::optional<std::int64_t> opacity = wholeNumberInRange(text, 1, 100);
  // An empty `alert` is allowed: the result is then none without a message.
  if (!opacity && alert) alert(numberRequiredMessage(1, 100, "Opacity"), field);
  return opacity;
}

WexoFillDialogValues WexoFillDialogValues::load(const platform::UserDefaults& defaults, bool hasPattern,
                                                bool contentAwareAvailable) {
  WexoFillDialogValues v;
  const nlohmann::json use = defaults.get_json(kUseKey);
  v.use = fillUseFromRaw(use.is_number_integer() ? use.get<std::int64_t>() : 0);
  v.opacity = stored_percent(defaults, kOpacityKey);
  const nlohmann::json mode = defaults.get_json(kModeKey);
  v.mode = fillModeFromRaw(mode.is_number_integer() ? mode.get<std::int64_t>() : 0);
  const nlohmann::json preserve = defaults.get_json(kPreserveKey);
  v.preserveTransparency = preserve.is_boolean() && preserve.get<bool>();
  // The stored key is left alone, so a remembered Pattern can return once a pattern exists, unless
  // store overwrites it first.
  if ((v.use == WexoDivuzFillUse::pattern && !hasPattern) ||
      (v.use == WexoDivuzFillUse::contentAware && !contentAwareAvailable)) {
    v.use = WexoDivuzFillUse::foreground;
  }
  return v;
}

void WexoFillDialogValues::store(platform::UserDefaults& defaults) const {
  // The enums are saved as their integers, so those numbers must stay fixed for settings already
  // stored.
  defaults.set(kUseKey, static_cast<std::int64_t>(use));
  defaults.set(kOpacityKey, opacity);
  defaults.set(kModeKey, static_cast<std::int64_t>(mode));
  defaults.set(kPreserveKey, preserveTransparency);
}

WexoFillDialog::WexoFillDialog(bool hasPattern, std::string patternName, std::optional<std::string> contentAwareReason,
                               std::function<void(const WexoFillDialogValues&)> onOK, std::function<void()> onCancel,
                               WexoFillDialogValues values)
    : has_pattern_(hasPattern),
      pattern_name_(std::move(patternName)),
      reason_(std::move(contentAwareReason)),
      on_ok_(std::move(onOK)),
      on_cancel_(std::move(onCancel)),
      values_(values),
      opacity_text_(percentText(values.opacity)) {}

std::optional<std::string> WexoFillDialog::note() const {
  if (values_.use == WexoDivuzFillUse::contentAware)
    return reason_ ? *reason_ : std::string("The selection is filled from the pixels around it.");
  // Applies to every use but Content-Aware, not just Pattern; a pattern without a name gives no
  // note.
  if (has_pattern_) {
    if (pattern_name_.empty()) return std::nullopt;
    return "Pattern: " + pattern_name_;
  }
  return std::string("Pattern is available after Edit \u25b8 Define Pattern.");
}

bool WexoFillDialog::okEnabled() const {
  if (values_.use == WexoDivuzFillUse::pattern && !has_pattern_) return false;
  if (values_.use == WexoDivuzFillUse::contentAware && reason_) return false;
  return true;
}

void WexoFillDialog::commit(const WexoNumberAlert& alert) const {
  // A source that cannot run ends here silently, before the opacity is judged, so no alert
  // appears.
  if (!okEnabled()) return;
  const std::optional<std::int64_t> opacity = opacityForOK(opacity_text_, 0, alert);
  if (!opacity) return;
  // The parsed opacity goes into a copy because commit is const; values_ stays as it was.
  WexoFillDialogValues out = values_;
  out.opacity = static_cast<double>(*opacity);
  if (on_ok_) on_ok_(out);
}

void WexoFillDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
