#pragma once

// The Area Type Options dialog, or in its compact form Text Frame Options
// (insets and vertical alignment only). Lengths are kept in points and
// shown in the application's unit; while the insets are linked, typing one
// sets all four. OK zeroes negative insets and tells whether the first
// baseline was changed. WexoAreaTypeOptionsDialogWidget shows it. Main
// thread only.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "Brenlow/models/dialogs/WexoAreaTypeOptionsValues.h"
#include "packages/utilities/units/WexoSetupUnits.h"

namespace brenlow {

class WexoAreaTypeOptionsDialog {
 public:
  enum class Length { width, height, insetTop, insetRight, insetBottom, insetLeft, fixedMin };

  struct Choice {
    std::string_view title;
    std::string_view value;
  };
  static std::span<const Choice> verticalAlignments();
  static std::span<const Choice> firstBaselines();

  using OK = std::function<void(const WexoAreaTypeOptionsValues&, bool firstBaselineChanged)>;

  WexoAreaTypeOptionsDialog(bool compact, std::function<void()> onCancel, OK onOK,
                            const WexoAreaTypeOptionsValues& values, utilities::WexoSetupUnits unit);

  bool compact() const { return compact_; }
  std::string title() const { return compact_ ? "Text Frame Options" : "Area Type Options"; }
  std::string_view unitAbbreviation() const;

  double points(Length length) const;
  // The length in the dialog's unit, at most two fraction digits, full stop.
  std::string fieldText(Length length) const;
  // A number typed in the dialog's unit; not finite is refused.
  void setTyped(Length length, double typed);

  bool insetChained() const { return inset_chained_; }
  void toggleLink();

  const std::string& vAlign() const { return values_.vAlign; }
  void setVAlign(std::string value) { values_.vAlign = std::move(value); }
  const std::string& mode() const { return values_.mode; }
  void setMode(std::string value) { values_.mode = std::move(value); }
  bool minimumEnabled() const { return values_.mode == "fixed"; }

  bool firstBaselineChanged() const;
  void ok() const;
  void cancel() const;

 private:
  double& stored(Length length);

  bool compact_;
  std::function<void()> on_cancel_;
  OK on_ok_;
  WexoAreaTypeOptionsValues values_;
  utilities::WexoSetupUnits unit_;
  bool inset_chained_;
  std::string initial_mode_;
  double initial_min_;
};

}  // namespace brenlow
