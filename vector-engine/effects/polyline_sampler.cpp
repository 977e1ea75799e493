/*
 * Builds a running table of distances once and answers each lookup by binary search and linear
 * interpolation, so any number of samples share one pass over the points.
 */
#include "vector-engine/effects/polyline_sampler.h"

#include <algorithm>
#include <cmath>

namespace svgscene {

PolylineSampler::PolylineSampler(std::vector<Point> points) : points_(std::move(points)) {
  cumulative_.resize(points_.size(), 0.0);
  for (std::size_t i = 1; i < points_.size(); ++i) {
    const double dx = points_[i].x - points_[i - 1].x;
    const double dy = points_[i].y - points_[i - 1].y;
    cumulative_[i] = cumulative_[i - 1] + std::sqrt(dx * dx + dy * dy);
  }
  total_ = points_.size() >= 2 ? cumulative_.back() : 0;
}

// A NaN distance also yields the first point. With points (0,0), (3,4), (3,10) the table is 0, 5,
// 11, and d = 8 gives i = 2, t = 0.5 and (3,7).
Point PolylineSampler::point_at(double d) const {
  if (points_.empty()) return {};
  if (!(d > 0) || points_.size() == 1) return points_.front();
  if (d >= total_) return points_.back();
  // The first point beyond point 0 whose distance is not below d.
  const std::size_t i =
      static_cast<std::size_t>(std::lower_bound(cumulative_.begin() + 1, cumulative_.end(), d) - cumulative_.begin());
  const double a = cumulative_[i - 1];
  const double b = cumulative_[i];
  const double t = b - a > 0 ? (d - a) / (b - a) : 0;
  const Point p = points_[i - 1];
  const Point q = points_[i];
  return {std::fma(t, q.x - p.x, p.x), std::fma(t, q.y - p.y, p.y)};
}

}  // namespace svgscene
