#pragma once

// The one-number dialog of Tracking, Leading and Spacing: "Value:", a field
// with at most two fraction digits and the unit. Every change of the value
// goes to `onPreview`; OK hands the value to `onOK`. Any finite number is
// taken, negative ones too; no range or clamp applies.
// WexoTextValueDialogWidget shows it. Main thread only.

#include <functional>
#include <string>

namespace brenlow {

class WexoTextValueDialog {
 public:
  WexoTextValueDialog(std::string title, std::string unit, std::function<void(double)> onPreview,
                      std::function<void()> onCancel, std::function<void(double)> onOK, double start);

  const std::string& title() const { return title_; }
  const std::string& unit() const { return unit_; }
  double value() const { return value_; }
  // A value that is not finite is refused and the value stays.
  void setValue(double value);
  // The value as the field shows it, with a full stop: "12", "12.5", "0.33".
  std::string valueText() const;
  void ok() const;
  void cancel() const;

 private:
  std::string title_;
  std::string unit_;
  std::function<void(double)> on_preview_;
  std::function<void()> on_cancel_;
  std::function<void(double)> on_ok_;
  double value_;
};

}  // namespace brenlow
