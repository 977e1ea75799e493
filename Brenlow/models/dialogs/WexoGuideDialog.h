#pragma once

// The Guide dialog: the position of one ruler guide, shown and typed in the
// application's unit, relative to the ruler origin. The field takes a number,
// a length with a unit suffix ("1in", "+10mm" moves from the shown value) or
// a small arithmetic expression; an entry none of these reads puts the shown
// value back. OK hands on the shown value in points; without an edit, the
// exact position the dialog opened with. WexoGuideDialogWidget
// shows it. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "packages/utilities/units/WexoSetupUnits.h"

namespace brenlow {

class WexoGuideDialog {
 public:
  WexoGuideDialog(std::string axisLabel, utilities::WexoSetupUnits unit, std::function<void()> onCancel,
                  std::function<void(double points)> onOK, double displayValue);

  const std::string& axisLabel() const { return axis_label_; }
  utilities::WexoSetupUnits unit() const { return unit_; }
  double displayValue() const { return display_value_; }
  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }

  // Reads the field into the shown value and writes the field again.
  void commit();
  void ok();
  void cancel() const;

  // A plain number or an arithmetic expression; nothing for anything else.
  static std::optional<double> evaluate(std::string_view text);
  // Whole values without decimals; points, picas, inches and centimetres
  // otherwise with two, millimetres with up to two.
  static std::string format(double value, utilities::WexoSetupUnits unit);

 private:
  std::string axis_label_;
  utilities::WexoSetupUnits unit_;
  std::function<void()> on_cancel_;
  std::function<void(double)> on_ok_;
  double display_value_;
  std::string text_;
  // The field as last written by the dialog itself.
  std::string shown_text_;
};

}  // namespace brenlow
