/*
 * Edits a private copy of the area text's values and reports the result through the OK callback.
 * Lengths stay in points throughout; the unit's factor is applied only when a field is read as
 * text or a typed number comes in. The mode and minimum the dialog opened with are remembered, so
 * that OK can tell the receiver whether the first baseline differs. Nothing reaches the caller
 * before ok() or cancel().
 */
#include "Brenlow/models/dialogs/WexoAreaTypeOptionsDialog.h"

#include <cmath>
#include <utility>

#include "platform/numbers.h"

namespace brenlow {

namespace {

constexpr WexoAreaTypeOptionsDialog::Choice kVerticalAlignments[] = {
    {"Top", "top"}, {"Center", "center"}, {"Bottom", "bottom"}, {"Justify", "justify"}};

constexpr WexoAreaTypeOptionsDialog::Choice kFirstBaselines[] = {
    {"Ascent", "ascent"},   {"Cap Height", "cap"},        {"Leading", "leading"},
    {"x Height", "xheight"}, {"Em Box Height", "embox"}, {"Fixed", "fixed"}};

// NaN fails every ordered comparison, so it needs its own test to become 0 as well.
double zero_if_negative(double inset) { return inset < 0 || std::isnan(inset) ? 0 : inset; }

}  // namespace

std::span<const WexoAreaTypeOptionsDialog::Choice> WexoAreaTypeOptionsDialog::verticalAlignments() {
  return kVerticalAlignments;
}

std::span<const WexoAreaTypeOptionsDialog::Choice> WexoAreaTypeOptionsDialog::firstBaselines() {
  return kFirstBaselines;
}

WexoAreaTypeOptionsDialog::WexoAreaTypeOptionsDialog(bool compact, std::function<void()> onCancel, OK onOK,
                                                     const WexoAreaTypeOptionsValues& values,
                                                     utilities::WexoSetupUnits unit)
    : compact_(compact),
      on_cancel_(std::move(onCancel)),
      on_ok_(std::move(onOK)),
      values_(values),
      unit_(unit),
      inset_chained_(values.insetsEqual()) {
  // Frames written before the first-baseline choice existed sit on the ascent.
  if (values_.mode == "legacy") values_.mode = "ascent";
  // Taken after the legacy replacement, so a legacy frame confirmed without edits does not count
  // as a first-baseline change.
  initial_mode_ = values_.mode;
  initial_min_ = values_.fixedMin;
}

std::string_view WexoAreaTypeOptionsDialog::unitAbbreviation() const {
  return utilities::wexo_setup_unit(unit_).abbreviation;
}

double& WexoAreaTypeOptionsDialog::stored(Length length) {
  switch (length) {
    case Length::width: return values_.width;
    case Length::height: return values_.height;
    case Length::insetTop: return values_.insetTop;
    case Length::insetRight: return values_.insetRight;
    case Length::insetBottom: return values_.insetBottom;
    case Length::insetLeft: return values_.insetLeft;
    case Length::fixedMin: return values_.fixedMin;
  }
  return values_.width;
}

// The cast lets this const reader share the switch in stored(); the reference is only read, so the
// values do not change.
double WexoAreaTypeOptionsDialog::points(Length length) const {
  return const_cast<WexoAreaTypeOptionsDialog*>(this)->stored(length);
}

std::string WexoAreaTypeOptionsDialog::fieldText(Length length) const {
  return platform::format_trimmed(points(length) / utilities::wexo_setup_unit(unit_).points_per_unit, 2);
}

void WexoAreaTypeOptionsDialog::setTyped(Length length, double typed) {
  if (!std::isfinite(typed)) return;
  // With a unit of 72 points, a typed 0.5 is stored as 36, and fieldText divides it back to 0.5.
  // Negative insets are kept as typed until ok().
  const double value = typed * utilities::wexo_setup_unit(unit_).points_per_unit;
  const bool inset = length == Length::insetTop || length == Length::insetRight ||
                     length == Length::insetBottom || length == Length::insetLeft;
  if (inset && inset_chained_) {
    values_.insetTop = values_.insetRight = values_.insetBottom = values_.insetLeft = value;
    return;
  }
  stored(length) = value;
}

void WexoAreaTypeOptionsDialog::toggleLink() {
  inset_chained_ = !inset_chained_;
  // Linking takes the top inset for all: top 4, right 1, bottom 2, left 3 become 4 each. Unlinking
  // later does not bring the old values back.
  if (inset_chained_) values_.insetRight = values_.insetBottom = values_.insetLeft = values_.insetTop;
}

bool WexoAreaTypeOptionsDialog::firstBaselineChanged() const {
  if (values_.mode != initial_mode_) return true;
  // The minimum matters only in fixed mode, so an edited minimum under another mode is no change.
  return values_.mode == "fixed" && values_.fixedMin != initial_min_;
}

void WexoAreaTypeOptionsDialog::ok() const {
  // Negative insets are zeroed in a copy, so the dialog's own values still hold what was typed.
  WexoAreaTypeOptionsValues result = values_;
  result.insetTop = zero_if_negative(result.insetTop);
  result.insetRight = zero_if_negative(result.insetRight);
  result.insetBottom = zero_if_negative(result.insetBottom);
  result.insetLeft = zero_if_negative(result.insetLeft);
  if (on_ok_) on_ok_(result, firstBaselineChanged());
}

void WexoAreaTypeOptionsDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
