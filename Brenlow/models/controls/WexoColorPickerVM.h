#pragma once

// The colour picker's state and edits, free of Qt: the colour as hue,
// saturation and brightness, beside it the last typed Lab or CMYK values
// (which a round trip through HSB would change), the previewed axis and the
// focused field. Every accepted edit reports the "#RRGGBB" of the colour and
// the exact CMYK values when held. Main thread.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Brenlow/models/controls/WexoAxisSpec.h"
#include "Brenlow/models/controls/WexoColorTabField.h"
#include "Brenlow/models/controls/colour_values.h"

namespace brenlow {

struct WexoPickerCallbacks {
  std::function<void()> onCancel;
  std::function<void(const std::string& hex)> onChange;
  std::function<void(const std::string& hex)> onOK;
  std::function<void(const std::string& hex, const std::optional<WexoCMYKPercent>&)> onOKCMYK;
  std::function<void(const std::string& hex, const std::optional<WexoCMYKPercent>&)> onChangeCMYK;
};

// One number row of the picker: label, the axis its radio previews (none for
// CMYK), the range its field clamps to and its unit.
struct WexoPickerRow {
  WexoColorTabField field;
  std::string_view label;
  std::optional<WexoColorAxis> axis;
  double lower, upper;
  std::string_view unit;
};

class WexoColorPickerVM {
 public:
  WexoColorPickerVM(WexoColorValue initial, WexoPickerCallbacks callbacks);

  // The thirteen number rows in Tab order (the hexadecimal field follows).
  static std::span<const WexoPickerRow> rows();
  static const WexoPickerRow& row(WexoColorTabField field);
  // "Preview the color model along " and the row's letter.
  static std::string radioHelp(const WexoPickerRow& row);

  // Seeds the exact CMYK values before the picker shows; none changes nothing.
  void pinCMYK(const std::optional<WexoCMYKPercent>& cmyk);

  const WexoColorValue& initial() const { return initial_; }
  double hue() const { return hue_; }
  double saturation() const { return sat_; }
  double brightness() const { return bri_; }
  const std::optional<WexoCMYKPercent>& cmykOverride() const { return cmyk_; }
  const std::optional<WexoLab>& labOverride() const { return lab_; }
  WexoColorAxis axis() const { return axis_; }
  void selectAxis(WexoColorAxis axis) { axis_ = axis; }

  WexoColorValue currentRGB() const { return hsbToRgb(hue_, sat_, bri_); }
  std::string currentHex() const;
  WexoLab shownLab() const;
  WexoCMYKPercent shownCMYK() const;
  WexoAxisSpec spec() const { return WexoAxisSpec::of(axis_, hue_, sat_, bri_, lab_); }

  // The value a row's field shows, in the field's unit (unrounded).
  double rowValue(WexoColorTabField field) const;
  // Six upper-case digits without "#".
  std::string hexDigits() const { return currentHex().substr(1); }

  // A number committed in a row's field, clamped to the row's range; one that
  // rounds to what the field shows, or is not finite, is dropped. True when
  // the colour or an override changed.
  bool commit(WexoColorTabField field, double value);
  // Six hexadecimal digits; the current colour's own digits are dropped.
  bool commitHex(std::string_view digits);
  void pickField(double x, double y);
  void pickSlider(double value);

  // The focused field keeps its flush closure here.
  const WexoPickerFieldCommitRef& focusedCommit() const { return focused_commit_; }
  const std::optional<WexoColorTabField>& tabFocus() const { return tab_focus_; }
  void setTabFocus(std::optional<WexoColorTabField> field) { tab_focus_ = field; }
  // Tab or Shift-Tab: true (consumed) when a field had focus.
  bool tab(bool backwards);

  // Commits the focused field's typed text first.
  void ok();
  // Drops the focused field's typed text: a Cancel never commits half an edit.
  void cancel();

 private:
  void editHSB(WexoColorTabField field, double x);
  void editRGB(WexoColorTabField field, double x);
  void editLab(WexoColorTabField field, double x);
  void editCMYK(WexoColorTabField field, double x);
  void takeRGB(const WexoColorValue& rgb);
  void pick(double fixed, double x, double y);
  void notify();

  WexoColorValue initial_;
  WexoPickerCallbacks callbacks_;
  double hue_ = 0, sat_ = 0, bri_ = 0;
  std::optional<WexoCMYKPercent> cmyk_;
  std::optional<WexoLab> lab_;
  WexoPickerFieldCommitRef focused_commit_ = std::make_shared<WexoPickerFieldCommit>();
  WexoColorAxis axis_ = WexoColorAxis::hue;
  std::optional<WexoColorTabField> tab_focus_;
};

}  // namespace brenlow
