#pragma once

// Arc-length sampling of a path made of straight segments.

#include <vector>

#include "vector-engine/effects/arc_sampler.h"

namespace svgscene {

class PolylineSampler : public ArcSampler {
 public:
  // Repeated points stay, as edges of length 0.
  explicit PolylineSampler(std::vector<Point> points);

  double length() const override { return total_; }
  Point point_at(double d) const override;

 private:
  std::vector<Point> points_;
  std::vector<double> cumulative_;  // distance of each point from the first
  double total_ = 0;
};

}  // namespace svgscene
