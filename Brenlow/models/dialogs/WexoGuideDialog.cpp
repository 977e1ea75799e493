#include "Brenlow/models/dialogs/WexoGuideDialog.h"

#include <cmath>

#include "Brenlow/models/controls/WexoNumericFieldEditing.h"
#include "packages/utilities/units/length_entry.h"
#include "platform/numbers.h"

namespace brenlow {

WexoGuideDialog::WexoGuideDialog(std::string axisLabel, utilities::WexoSetupUnits unit, std::function<void()> onCancel,
                                 std::function<void(double points)> onOK, double displayValue)
    : axis_label_(std::move(axisLabel)),
      unit_(unit),
      on_cancel_(std::move(onCancel)),
      on_ok_(std::move(onOK)),
      display_value_(displayValue),
      text_(format(displayValue, unit)) {}

std::optional<double> WexoGuideDialog::evaluate(std::string_view text) {
  return WexoNumericFieldEditing::evaluate(text);
}

std::string WexoGuideDialog::format(double value, utilities::WexoSetupUnits unit) {
  if (!std::isfinite(value)) return "0";
  if (unit == utilities::WexoSetupUnits::millimeters) return platform::format_fixed(std::round(value), 0);
  if (value == std::floor(value) && std::fabs(value) < 1e15) return platform::format_fixed(value, 0);
  return platform::format_fixed(value, 2);
}

void WexoGuideDialog::commit() {
  const std::string_view abbreviation = utilities::wexo_setup_unit(unit_).abbreviation;
  std::optional<double> value = utilities::parseLengthToPoints(text_, abbreviation, display_value_);
  if (!value) value = evaluate(text_);
  if (value) display_value_ = *value;
  text_ = format(display_value_, unit_);
}

void WexoGuideDialog::ok() {
  // The field is read first, so a value shown rounded is taken as shown.
  commit();
  if (on_ok_) on_ok_(display_value_ * utilities::wexo_setup_unit(unit_).points_per_unit);
}

void WexoGuideDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
