#pragma once

// Measures of outlines for the geometry tests: exact areas and distances to
// flattened outlines.

#include <algorithm>
#include <cmath>
#include <vector>

#include "vector-engine/geometry/path_ops.h"

namespace svgscene::testing {

// The area the rings enclose, holes counted against their outer ring when
// they wind the other way. Three Gauss points integrate a cubic's
// x·y' - y·x' exactly.
inline double exact_area(const PathData& path) {
  const double w[3] = {5.0 / 18, 8.0 / 18, 5.0 / 18};
  const double g = std::sqrt(0.6) / 2;
  const double t[3] = {0.5 - g, 0.5, 0.5 + g};
  double sum = 0;
  for (const Cubic& c : to_cubics(path)) {
    for (int k = 0; k < 3; ++k) {
      const Point p = cubic_point(c, t[k]);
      const Point d = cubic_derivative(c, t[k]);
      sum += w[k] * (p.x * d.y - p.y * d.x);
    }
  }
  return std::fabs(sum) / 2;
}

// Smallest distance from p to the polylines' edges.
inline double distance_to_outline(const std::vector<Polyline>& outline, Point p) {
  double best = 1e300;
  for (const Polyline& line : outline) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      const Point a = line[i];
      const Point b = line[i + 1];
      const double dx = b.x - a.x;
      const double dy = b.y - a.y;
      const double len2 = dx * dx + dy * dy;
      const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(p.x - a.x - dx * t, p.y - a.y - dy * t));
    }
  }
  return best;
}

}  // namespace svgscene::testing
