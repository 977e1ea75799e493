/*
 * Maps units of length to their size in points and finds them by index, enum value or
 * abbreviation, with points as the answer to an unknown abbreviation.
 */
#include "packages/utilities/units/WexoSetupUnits.h"

namespace utilities {

const std::array<WexoSetupUnitRow, 5>& wexo_setup_units() {
  // Millimetres and centimetres are exactly the doubles 72 / 25.4 and 72 / 2.54.
  static const std::array<WexoSetupUnitRow, 5> table = {{
      {WexoSetupUnits::points, "Points", "pt", 1},
      {WexoSetupUnits::picas, "Picas", "pc", 12},
      {WexoSetupUnits::inches, "Inches", "in", 72},
      {WexoSetupUnits::millimeters, "Millimeters", "mm", 72 / 25.4},
      {WexoSetupUnits::centimeters, "Centimeters", "cm", 72 / 2.54},
  }};
  return table;
}

// Out-of-range indexes are clamped: -1 gives points and 9 gives centimetres.
const WexoSetupUnitRow& wexo_setup_unit(int index) {
  const auto& table = wexo_setup_units();
  if (index < 0) index = 0;
  return table[static_cast<std::size_t>(index > 4 ? 4 : index)];
}

// The table's rows must stand in the order of the enum's numeric values, or this cast picks the
// wrong row.
const WexoSetupUnitRow& wexo_setup_unit(WexoSetupUnits unit) { return wexo_setup_unit(static_cast<int>(unit)); }

WexoSetupUnits unitIndex(std::string_view abbreviation) {
  for (const WexoSetupUnitRow& row : wexo_setup_units())
    if (row.unit != WexoSetupUnits::points && row.abbreviation == abbreviation) return row.unit;
  return WexoSetupUnits::points;
}

}  // namespace utilities
