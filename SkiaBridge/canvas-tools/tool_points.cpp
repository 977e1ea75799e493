/*
 * Snaps coordinates to grid steps and directions to eighth turns, both through round_half_away, so
 * ties act alike on either side of zero: 2.5 gives 3, -2.5 gives -3.
 */
#include "SkiaBridge/canvas-tools/tool_points.h"

#include <cmath>

namespace skiabridge {

double round_half_away(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

WexoPoint grid_snap(const WexoSnapConfig& snap, WexoPoint world) {
  // The negated test also turns away a NaN step.
  if (!snap.enabled || !(snap.step > 0)) return world;
  const double o = snap.origin, s = snap.step;
  return {o + s * round_half_away((world.x - o) / s), o + s * round_half_away((world.y - o) / s)};
}

WexoPoint constrained_to_45(WexoPoint o, WexoPoint p) {
  const double a = std::atan2(p.y - o.y, p.x - o.x);
  const double snapped = round_half_away(a / (M_PI / 4)) * (M_PI / 4);
  const double r = std::hypot(p.x - o.x, p.y - o.y);
  return {o.x + r * std::cos(snapped), o.y + r * std::sin(snapped)};
}

}  // namespace skiabridge
