/*
 * Divides points by the unit's factor and rounds the quotient to a number of decimals chosen per
 * unit; the two public functions differ only in that choice.
 */
#include "packages/utilities/units/length_format.h"

#include <cmath>

#include "platform/numbers.h"

namespace utilities {

namespace {

std::string format_rounded(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  // Scaling moves the wanted decimals before the point: 100 points in inches is 1.38889, which
  // rounds to 1389 / 1000 = 1.389.
  const double rounded = std::round(value * scale) / scale;
  return platform::format_trimmed(rounded, decimals);
}

}  // namespace

std::string formatLength(double points, int unit_index) {
  const WexoSetupUnitRow& unit = wexo_setup_unit(unit_index);
  const bool fine = unit.unit == WexoSetupUnits::inches || unit.unit == WexoSetupUnits::centimeters;
  return format_rounded(points / unit.points_per_unit, fine ? 3 : 2);
}

std::string formatLengthShort(double points, int unit_index) {
  const WexoSetupUnitRow& unit = wexo_setup_unit(unit_index);
  int decimals = 2;
  if (unit.unit == WexoSetupUnits::points) decimals = 0;
  if (unit.unit == WexoSetupUnits::millimeters) decimals = 1;
  return format_rounded(points / unit.points_per_unit, decimals);
}

}  // namespace utilities
