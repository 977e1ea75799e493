#pragma once

// Point arithmetic the canvas tools share: grid snapping and the Shift
// constraint to 45 degree steps. World units throughout.

#include "SkiaBridge/values/WexoCanvasViewOptions.h"
#include "SkiaBridge/values/WexoPoint.h"

namespace skiabridge {

// Halves round away from zero, with the additions done in this order.
double round_half_away(double value);

// The nearest grid point when snapping is on (a positive step), else the
// point itself.
WexoPoint grid_snap(const WexoSnapConfig& snap, WexoPoint world);

// `point` turned around `origin` to the nearest multiple of 45 degrees, at
// the same distance.
WexoPoint constrained_to_45(WexoPoint origin, WexoPoint point);

}  // namespace skiabridge
