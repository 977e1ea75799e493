#pragma once

// The one-number dialog of the Select menu (Fringe width, Feather radius):
// the state its widget shows, the reading of the field and the commit.
// Main thread only.

#include <functional>
#include <optional>
#include <string>

namespace brenlow {

struct WexoSelectValueDialog {
  std::string title;
  std::string label;
  std::string unit;
  double lower = 0;
  double upper = 0;
  std::function<void(double)> onOK;
  std::function<void()> onCancel;
  // The field's content; the opener seeds it.
  std::string text;

  // The field read as a number: blanks trimmed, "," read as "."; none
  // unless the result is a finite number.
  std::optional<double> value() const;
  bool okEnabled() const { return value().has_value(); }
  // OK or Return: a readable value, held to the range, goes to onOK;
  // otherwise nothing happens and the dialog stays open.
  void commit() const;
  // "Range: 1 – 200 pixels".
  std::string rangeText() const;
};

// A bound as the dialogs write it: a whole number without a fraction, else
// one decimal.
std::string select_dialog_number(double value);

}  // namespace brenlow
