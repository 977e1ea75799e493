/*
 * Edits a guide position as text and hands it on in points. display_value_ keeps the exact number
 * in the dialog's unit, text_ is the field, and shown_text_ is what the dialog last wrote there,
 * so that comparing the two texts reveals an edit.
 */
#include "Brenlow/models/dialogs/WexoGuideDialog.h"

#include <cmath>

#include "Brenlow/models/controls/WexoNumericFieldEditing.h"
#include "packages/utilities/units/length_entry.h"
#include "platform/numbers.h"

namespace brenlow {

// shown_text_ copies text_, so text_ must stay declared before it in the class.
WexoGuideDialog::WexoGuideDialog(std::string axisLabel, utilities::WexoSetupUnits unit, std::function<void()> onCancel,
                                 std::function<void(double points)> onOK, double displayValue)
    : axis_label_(std::move(axisLabel)),
      unit_(unit),
      on_cancel_(std::move(onCancel)),
      on_ok_(std::move(onOK)),
      display_value_(displayValue),
      text_(format(displayValue, unit)),
      shown_text_(text_) {}

std::optional<double> WexoGuideDialog::evaluate(std::string_view text) {
  return WexoNumericFieldEditing::evaluate(text);
}

std::string WexoGuideDialog::format(double value, utilities::WexoSetupUnits unit) {
  if (!std::isfinite(value)) return "0";
  if (value == std::floor(value) && std::fabs(value) < 1e15) return platform::format_fixed(value, 0);
  std::string text = platform::format_fixed(value, 2);
  if (unit != utilities::WexoSetupUnits::millimeters) return text;
  // Millimetres drop the zeros a guide at 100.3 mm would otherwise show.
  while (text.back() == '0') text.pop_back();
  // The loop stops at the point, so 99.999 goes "100.00", "100." and "100" without losing whole
  // digits. A tiny negative such as -0.004 ends as "-0" and is shown as "0".
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

void WexoGuideDialog::commit() {
  const std::string_view abbreviation = utilities::wexo_setup_unit(unit_).abbreviation;
  // Lengths are tried before plain arithmetic. If neither reads the text, display_value_ stays and
  // the field is rewritten from it. The rewrite also makes both texts equal, so an ok() that
  // follows doesn't apply a relative entry such as "+10mm" twice.
  std::optional<double> value = utilities::parseLengthToPoints(text_, abbreviation, display_value_);
  if (!value) value = evaluate(text_);
  if (value) display_value_ = *value;
  text_ = format(display_value_, unit_);
  shown_text_ = text_;
}

void WexoGuideDialog::ok() {
  // An edited field is read first, so a value shown rounded is taken as
  // shown; an untouched one keeps the guide's exact position.
  if (text_ != shown_text_) commit();
  if (on_ok_) on_ok_(display_value_ * utilities::wexo_setup_unit(unit_).points_per_unit);
}

void WexoGuideDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
