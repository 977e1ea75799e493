#pragma once

// The Drop Shadow dialog's values for the vector selection: offsets and blur
// in points, opacity in percent and the colour as "#RRGGBB". Nothing is
// clamped here: a typed value outside a slider's range is kept as typed.
// Only finite numbers are taken. The dialog shows each number rounded to a
// whole. Main thread only.

#include <string>

#include "Brenlow/models/observable/WexoObservableObject.h"

namespace brenlow {

class WexoDropShadowModel : public WexoObservableObject {
 public:
  enum class Field { dx, dy, blur, opacity };
  struct Row {
    Field field;
    const char* label;
    const char* unit;
    double lower, upper;
  };
  // The four value rows in dialog order with their slider ranges.
  static const Row (&rows())[4];

  double value(Field field) const;
  // A value that is not finite is refused.
  void setValue(Field field, double value);
  const std::string& colorHex() const { return color_hex_; }
  void setColorHex(std::string hex);

  // The field's text: the value rounded to a whole number (halves away from
  // zero), never "-0".
  std::string fieldText(Field field) const;
  // A typed text committed: a plain number in the C locale's syntax (a comma
  // as the point) is stored as read; anything else changes nothing.
  bool commitFieldText(Field field, const std::string& text);

 private:
  double dx_ = 3;
  double dy_ = 3;
  double blur_ = 3;
  double opacity_ = 50;
  std::string color_hex_ = "#000000";
};

}  // namespace brenlow
