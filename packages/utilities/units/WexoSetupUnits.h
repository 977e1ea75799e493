#pragma once

// The length units a user can choose for the application. Every length the
// program stores is in points (1/72 inch); a field shows points divided by its
// unit's factor and stores what is typed multiplied by it. The application's
// unit is stored as its abbreviation (`CRSettings.units`).

#include <array>
#include <string_view>

namespace utilities {

// Case order is the unit index.
enum class WexoSetupUnits : int { points = 0, picas = 1, inches = 2, millimeters = 3, centimeters = 4 };

struct WexoSetupUnitRow {
  WexoSetupUnits unit;
  // The English display name, also the unit's raw value.
  std::string_view label;
  std::string_view abbreviation;
  double points_per_unit;
};

// The five units in index order (pickers list them so).
const std::array<WexoSetupUnitRow, 5>& wexo_setup_units();
// Row of a unit; an index outside 0…4 is treated as centimeters.
const WexoSetupUnitRow& wexo_setup_unit(int index);
const WexoSetupUnitRow& wexo_setup_unit(WexoSetupUnits unit);

// The unit a stored abbreviation names: "pc", "in", "mm" and "cm" exactly (case
// matters); any other text, "pt", "px" and "" included, is points.
WexoSetupUnits unitIndex(std::string_view abbreviation);

}  // namespace utilities
