#pragma once

// The Straighten tool's drawn line: the rotation in degrees that makes it
// horizontal when it lies within 45° of horizontal, vertical otherwise
// (y downwards, so a line falling to the right gives a negative
// correction); none for a line shorter than 8 points.

#include <QPointF>

#include <optional>

namespace brenlow {

std::optional<double> HeskStraightenCorrection(QPointF from, QPointF to);

}  // namespace brenlow
