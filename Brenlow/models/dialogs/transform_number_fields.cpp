/*
 * Turns stored values into field text and typed text back into values. WexoUnitFieldRules serves
 * fields that store points but show another unit; transform_field_value and transform_field_seed
 * serve a field without units. Both routes fall back to arithmetic, refuse non-finite results and
 * share one clamp.
 */
#include "Brenlow/models/dialogs/transform_number_fields.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Brenlow/models/controls/WexoNumericFieldEditing.h"
#include "packages/utilities/units/WexoSetupUnits.h"
#include "packages/utilities/units/length_entry.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string with_mark(std::string text, char decimal) {
  if (decimal != '.') std::replace(text.begin(), text.end(), '.', decimal);
  return text;
}

}  // namespace

// NaN fails both comparisons and would come back unchanged, so the callers here test for finite
// values first.
double clamp_transform_entry(double value) {
  if (value <= -kTransformFieldLimit) return -kTransformFieldLimit;
  if (value > kTransformFieldLimit) return kTransformFieldLimit;
  return value;
}

// If the bounds are crossed, upper wins, because min is applied last. NaN lands on lower when the
// bounds are in order.
double clamped_field_value(double value, double lower, double upper) { return std::min(upper, std::max(lower, value)); }

WexoUnitFieldRules::WexoUnitFieldRules(std::string unit) : unit_(std::move(unit)) {
  // A label that matches no row keeps factor 1 and is treated as a plain number.
  for (const utilities::WexoSetupUnitRow& row : utilities::wexo_setup_units()) {
    if (row.abbreviation == unit_) {
      factor_ = row.points_per_unit;
      length_ = true;
    }
  }
}

std::string WexoUnitFieldRules::shown(double value, char decimal) const {
  return with_mark(platform::format_trimmed(value / factor_, 3), decimal);
}

std::optional<double> WexoUnitFieldRules::commit(std::string_view text, double value, char decimal) const {
  text = trimmed(text);
  // Reading the shown text again would lose precision: 10 points show as 3.528 mm, which converts
  // back to about 10.0006. The comparison works only if decimal is the mark the field was shown
  // with.
  if (text == shown(value, decimal)) return value;
  std::optional<double> typed;
  if (length_) {
    // The length reader knows no picas: read picas' suffixed entries in
    // points and turn them into picas.
    if (unit_ != "pc") {
      // The result is used as a number in the shown unit, since the return below multiplies it by
      // the factor; the current value is passed in that unit as well.
      typed = utilities::parseLengthToPoints(text, unit_, value / factor_);
    } else if (std::optional<double> points = utilities::parseLengthToPoints(text, "pt", value)) {
      typed = *points / factor_;
    }
  }
  if (!typed) typed = WexoNumericFieldEditing::evaluate(text);
  if (!typed || !std::isfinite(*typed)) return std::nullopt;
  // The limit applies before the conversion, so 200000 typed in mm stores 100000 mm in points.
  return clamp_transform_entry(*typed) * factor_;
}

std::optional<double> transform_field_value(std::string_view text) {
  double plain = 0;
  std::optional<double> typed;
  if (platform::parse_double(text, &plain)) {
    typed = plain;
  } else {
    typed = WexoNumericFieldEditing::evaluate(text);
  }
  if (!typed || !std::isfinite(*typed)) return std::nullopt;
  return clamp_transform_entry(*typed);
}

std::string transform_field_seed(double value, char decimal) {
  return with_mark(platform::format_trimmed(value, 2), decimal);
}

}  // namespace brenlow
