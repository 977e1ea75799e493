#pragma once

// The number rules of the Move, Transform and Transform Each fields, apart
// from their widgets. A length field stores points and shows them in its
// unit (points ÷ the unit's factor, at most three fraction digits); what is
// typed is read in that unit (a unit suffix, or a relative "+5mm", is
// converted) or as arithmetic, clamped to ±100000 in the unit and stored ×
// the factor. A text that still reads as the shown form keeps the exact
// stored value, so focus passing through a field changes nothing. A comma is
// a decimal mark everywhere; non-finite entries are refused.

#include <optional>
#include <string>
#include <string_view>

namespace brenlow {

// Entries at or beyond these are clamped to them.
inline constexpr double kTransformFieldLimit = 100000;

double clamp_transform_entry(double value);

// The clamped number field: a value written below `lower` or above `upper`
// lands on that bound.
double clamped_field_value(double value, double lower, double upper);

class WexoUnitFieldRules {
 public:
  // A length unit of the unit table ("pt", "pc", "in", "mm", "cm"), or any
  // other label ("°", "%") for a plain number with factor 1.
  explicit WexoUnitFieldRules(std::string unit);

  const std::string& unit() const { return unit_; }
  // Points per shown unit; 1 for a plain number.
  double factor() const { return factor_; }
  // The stored value as the field shows it, `decimal` as its mark.
  std::string shown(double value, char decimal = '.') const;
  // The value a commit of `text` stores; none when the text reads as no
  // number, and the field then shows `value` again.
  std::optional<double> commit(std::string_view text, double value, char decimal = '.') const;

 private:
  std::string unit_;
  double factor_ = 1;
  bool length_ = false;
};

// The Transform dialog's field: the value a text gives while it is typed
// (a plain number, else arithmetic; clamped), none for text that reads as
// neither.
std::optional<double> transform_field_value(std::string_view text);
// Its first text: at most two fraction digits, no grouping.
std::string transform_field_seed(double value, char decimal = '.');

}  // namespace brenlow
