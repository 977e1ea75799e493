#pragma once

// Arc-length sampling of a path with curves. Each subpath is a contour;
// contours follow one another along the distance axis without the gaps
// between them. Curves are measured by their flattening at 1/128 unit and
// points are taken on the curves themselves.

#include <cstdint>
#include <vector>

#include "vector-engine/effects/arc_sampler.h"
#include "vector-engine/geometry/path_data.h"
#include "vector-engine/geometry/path_ops.h"

namespace svgscene {

class ContourSampler : public ArcSampler {
 public:
  explicit ContourSampler(const PathData& path);

  double length() const override { return total_; }
  Point point_at(double d) const override;

 private:
  // One flattening point: its distance from the contour's start and where
  // it lies on which piece.
  struct Sample {
    double distance = 0;
    std::uint32_t piece = 0;
    double t = 0;
  };
  struct Contour {
    std::vector<Cubic> pieces;
    std::vector<Sample> samples;  // ascending distance; each piece opens with t = 0
    double start = 0;             // distance along the whole path
    double length = 0;
  };

  Point point_on(const Contour& contour, double d) const;

  std::vector<Contour> contours_;  // only those of positive, finite length
  double total_ = 0;
};

}  // namespace svgscene
