#include "Brenlow/camera-raw/HeskStraightenLine.h"

#include <cmath>
#include <numbers>

namespace brenlow {

std::optional<double> HeskStraightenCorrection(QPointF from, QPointF to) {
  const double dx = to.x() - from.x(), dy = to.y() - from.y();
  if (!(std::hypot(dx, dy) >= 8)) return std::nullopt;
  double a = std::atan2(dy, dx) * 180 / std::numbers::pi;
  // Into (-90, 90]: a line and its reverse are one line.
  while (a > 90) a -= 180;
  while (a <= -90) a += 180;
  if (std::abs(a) <= 45) return -a;
  return (a > 0 ? 90.0 : -90.0) - a;
}

}  // namespace brenlow
