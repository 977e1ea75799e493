/*
 * Field texts stay as typed until commit(), which parses them through pathDialogNumber, puts a
 * fallback in place of an unreadable value, clamps where the command has a range, and calls the OK
 * closure if one was given. Save Path, Clipping Path and Fill Path test okEnabled() first, so a
 * commit while OK is disabled does nothing. Fill Path also exchanges its values with the user
 * defaults through load and store, and its opacity goes through a shared check that can refuse and
 * leave the dialog open.
 */
#include "Brenlow/models/dialogs/WexoPathDialogs.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"
#include "platform/user_defaults.h"

namespace brenlow {

const std::vector<std::pair<WexoDivuzCombine, std::string>>& pathCombineOptions() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The order has to match the codes 0 to 3, because WexoPathMakeSelectionDialog::commit()
  // casts the chosen index straight to the enum.
  static const std::vector<std::pair<WexoDivuzCombine, std::string>> list = {
      {WexoDivuzCombine::replace, "New Selection"},
      {WexoDivuzCombine::add, "Add to Selection"},
      {WexoDivuzCombine::subtract, "Subtract from Selection"},
      {WexoDivuzCombine::intersect, "Intersect with Selection"},
  };
  return list;
}

const std::vector<std::pair<WexoDivuzFillUse, std::string>>& pathFillUseOptions() {
  static const std::vector<std::pair<WexoDivuzFillUse, std::string>> list = [] {
    std::vector<std::pair<WexoDivuzFillUse, std::string>> out;
    for (const auto& option : fillUseOptions()) {
      // The remaining choices keep the order of the Fill dialog. load() turns a remembered
      // Content-Aware into Foreground Color, so a dialog opened from stored values does not start
      // on a choice missing here.
      if (option.first != WexoDivuzFillUse::contentAware) out.push_back(option);
    }
    return out;
  }();
  return list;
}

std::optional<double> pathDialogNumber(const std::string& text) {
  double value = 0;
  // The finite test turns an infinity or NaN into nullopt as well, so a caller's value_or() covers
  // these together with bad text.
  if (!platform::parse_double(text, &value) || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string pathDialogWholeText(double value, const std::string& otherwise) {
  // Written as a negation so that NaN takes the fallback too. A stored 12.5 opens as "13", 0 as
  // `otherwise`, and 0.4 passes this test and rounds to "0".
  if (!(value > 0)) return otherwise;
  // The limit that follows sits just under 2^63 (about 9.22e18), which keeps the cast to long long
  // in range; infinity fails it as well.
  const double whole = std::round(value);
  // Beyond a 64-bit whole number there is no such text.
  if (!(whole < 9.2e18)) return otherwise;
  return std::to_string(static_cast<long long>(whole));
}

// ---- Make Selection ----

WexoPathMakeSelectionDialog::WexoPathMakeSelectionDialog(OK onOK, std::function<void()> onCancel)
    : on_ok_(std::move(onOK)), on_cancel_(std::move(onCancel)) {}

void WexoPathMakeSelectionDialog::commit() const {
  const double feather = pathDialogNumber(feather_).value_or(0);
  // Clamping before the cast guarantees a named enumerator: an index of -1 becomes replace, 7
  // becomes intersect.
  const auto combine = static_cast<WexoDivuzCombine>(std::clamp<std::int64_t>(operation_, 0, 3));
  if (on_ok_) on_ok_(feather, anti_alias_, combine);
}

void WexoPathMakeSelectionDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

// ---- Make Work Path ----

WexoPathToleranceDialog::WexoPathToleranceDialog(std::function<void(double)> onOK, std::function<void()> onCancel)
    : on_ok_(std::move(onOK)), on_cancel_(std::move(onCancel)) {}

double WexoPathToleranceDialog::tolerance() const {
  // The fallback comes first, then the upper limit, then the lower: "abc" gives 2, "12" gives 10,
  // "-3" gives 0.
  const double read = std::min(pathDialogNumber(tolerance_).value_or(2), 10.0);
  return read < 0 ? 0 : read;
}

void WexoPathToleranceDialog::commit() const {
  if (on_ok_) on_ok_(tolerance());
}

void WexoPathToleranceDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

// ---- Stroke Path ----

WexoPathStrokeDialog::WexoPathStrokeDialog(std::string widthText, std::function<void(double)> onOK,
                                           std::function<void()> onCancel)
    : width_(std::move(widthText)), on_ok_(std::move(onOK)), on_cancel_(std::move(onCancel)) {}

// Fractions survive the clamp: "2.5" stays 2.5, "0.5" becomes 1, "2000" becomes 999.
double WexoPathStrokeDialog::width() const { return std::clamp(pathDialogNumber(width_).value_or(13), 1.0, 999.0); }

void WexoPathStrokeDialog::commit() const {
  if (on_ok_) on_ok_(width());
}

void WexoPathStrokeDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

// ---- Save Path ----

WexoPathNameDialog::WexoPathNameDialog(std::string name, std::string title,
                                       std::function<void(const std::string&)> onOK, std::function<void()> onCancel)
    : name_(std::move(name)), title_(std::move(title)), on_ok_(std::move(onOK)), on_cancel_(std::move(onCancel)) {}

void WexoPathNameDialog::commit() const {
  // The name is handed on exactly as typed, with no trimming.
  if (okEnabled() && on_ok_) on_ok_(name_);
}

void WexoPathNameDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

// ---- Clipping Path ----

WexoPathClippingDialog::WexoPathClippingDialog(std::vector<std::string> names, std::string name,
                                               std::string flatnessText, OK onOK, std::function<void()> onNone,
                                               std::function<void()> onCancel)
    : names_(std::move(names)),
      name_(std::move(name)),
      flatness_(std::move(flatnessText)),
      on_ok_(std::move(onOK)),
      on_none_(std::move(onNone)),
      on_cancel_(std::move(onCancel)) {}

void WexoPathClippingDialog::commit() const {
  // The name is not checked against names_, and a negative flatness is passed through without a
  // clamp.
  if (okEnabled() && on_ok_) on_ok_(name_, pathDialogNumber(flatness_).value_or(0));
}

void WexoPathClippingDialog::none() const {
  if (on_none_) on_none_();
}

void WexoPathClippingDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

// ---- Fill Path ----

WexoPathFillDialogValues WexoPathFillDialogValues::load(const platform::UserDefaults& defaults, bool hasPattern) {
  WexoPathFillDialogValues v;
  const nlohmann::json use = defaults.get_json(kUseKey);
  // A missing key or a value that is not an integer reads as code 0.
  v.use = fillUseFromRaw(use.is_number_integer() ? use.get<std::int64_t>() : 0);
  if ((v.use == WexoDivuzFillUse::pattern && !hasPattern) || v.use == WexoDivuzFillUse::contentAware)
    v.use = WexoDivuzFillUse::foreground;
  const nlohmann::json opacity = defaults.get_json(kOpacityKey);
  const double percent = opacity.is_number() ? opacity.get<double>() : 100;
  // The self-comparison fails for NaN alone, which std::clamp would let through; it becomes 100.
  v.opacity = percent == percent ? std::clamp(percent, 0.0, 100.0) : 100;
  const nlohmann::json mode = defaults.get_json(kModeKey);
  v.mode = fillModeFromRaw(mode.is_number_integer() ? mode.get<std::int64_t>() : 0);
  v.preserveTransparency = defaults.get_bool_reading(kPreserveKey, false);
  v.antiAlias = defaults.contains(kAntiAliasKey) ? defaults.get_bool_reading(kAntiAliasKey, true) : true;
  return v;
}

void WexoPathFillDialogValues::store(platform::UserDefaults& defaults) const {
  // Use and mode are written as integers because load() accepts nothing else for them. commit()
  // does not call this; saving is left to whoever receives the values.
  defaults.set(kUseKey, static_cast<std::int64_t>(use));
  defaults.set(kOpacityKey, opacity);
  defaults.set(kModeKey, static_cast<std::int64_t>(mode));
  defaults.set(kPreserveKey, preserveTransparency);
  defaults.set(kAntiAliasKey, antiAlias);
}

// The opacity text starts from the given values and from then on is what counts: typing changes
// the text, while values_.opacity keeps its opening number.
WexoPathFillDialog::WexoPathFillDialog(bool hasPattern, std::string patternName, WexoPathFillDialogValues values,
                                       std::function<void(const WexoPathFillDialogValues&)> onOK,
                                       std::function<void()> onCancel)
    : has_pattern_(hasPattern),
      pattern_name_(std::move(patternName)),
      values_(values),
      opacity_text_(percentText(values.opacity)),
      on_ok_(std::move(onOK)),
      on_cancel_(std::move(onCancel)) {}

std::optional<std::string> WexoPathFillDialog::patternLine() const {
  if (!has_pattern_) return std::string("Pattern is available after Edit \u25b8 Define Pattern.");
  if (pattern_name_.empty()) return std::nullopt;
  return "Pattern: " + pattern_name_;
}

void WexoPathFillDialog::commit(const WexoNumberAlert& alert) const {
  if (!okEnabled()) return;
  const std::optional<std::int64_t> opacity = opacityForOK(opacity_text_, 0, alert);
  if (!opacity) return;
  // Working on a copy leaves values_ unchanged; the opacity parsed from the text goes into the
  // copy alone.
  WexoPathFillDialogValues out = values_;
  out.opacity = static_cast<double>(*opacity);
  if (on_ok_) on_ok_(out);
}

void WexoPathFillDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
