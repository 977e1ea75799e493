/*
 * Converts the offset between its two forms, negating vertical because y grows downwards while
 * angles run counter-clockwise.
 */
#include "Brenlow/models/dialogs/WexoMoveModel.h"

#include <cmath>

namespace brenlow {

namespace {
constexpr double kPi = 3.141592653589793;
}

void WexoMoveModel::updatePolarFromXY() {
  distance = std::hypot(horizontal, vertical);
  // Horizontal 0 and vertical -10 give atan2(10, 0), which is 90 degrees.
  angle = std::atan2(-vertical, horizontal) * 180 / kPi;
}

void WexoMoveModel::updateXYFromPolar() {
  const double r = angle * kPi / 180;
  horizontal = std::cos(r) * distance;
  vertical = -(distance * std::sin(r));
}

}  // namespace brenlow
