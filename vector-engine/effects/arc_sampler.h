#pragma once

// Distances along a path: brush stamps, pencil redraws and spine restamping
// place things by arc length through this interface. A sampler is owned by
// whoever asked for it.

#include <memory>
#include <string_view>

#include "vector-engine/geometry/mat3.h"

namespace svgscene {

class ArcSampler {
 public:
  virtual ~ArcSampler() = default;

  // Total arc length; 0 for an empty sampler.
  virtual double length() const = 0;
  // The point at distance `d` from the start: the start for d <= 0, the end
  // for d >= length(), (0, 0) when the sampler holds nothing.
  virtual Point point_at(double d) const = 0;

  // A contour sampler when the path data has a curve or an arc, else a
  // polyline sampler of its points (subpaths joined end to start); null for
  // empty or unreadable-from-the-start text and for paths of no length.
  static std::unique_ptr<ArcSampler> from_path_data(std::string_view text);
};

}  // namespace svgscene
