#pragma once

// Lengths in points written in a unit of the unit table, number only (the
// unit label beside the field shows the unit).

#include <string>

#include "packages/utilities/units/WexoSetupUnits.h"

namespace utilities {

// Rounded half away from zero to 3 decimals for inches and centimetres, 2 for
// the others; whole results without a point, others without trailing zeros.
// A unit index above 4 counts as centimetres.
std::string formatLength(double points, int unit_index);
// The same with fewer decimals: points whole, millimetres 1, the others 2.
std::string formatLengthShort(double points, int unit_index);

}  // namespace utilities
