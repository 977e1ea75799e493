#pragma once

// The arc-length form of the path that text on a path follows.

#include <memory>
#include <vector>

#include "vector-engine/geometry/contour_measure.h"
#include "vector-engine/geometry/path_data.h"

namespace svgscene {

// One straight piece of a flattened path.
struct TextPathSegment {
  double x0 = 0;
  double y0 = 0;
  double dx = 0;  // end minus start
  double dy = 0;
  double length = 0;
  double start = 0;  // arc length before the piece
};

struct TextPathContour {
  ContourMeasure contour;
  double start = 0;  // arc length before the contour
};

struct TextPathMeasures {
  std::vector<TextPathContour> contours;
};

// A non-empty geometry holds the contour measures, or, when the path cannot
// be measured that way, the flattened segments; copies share the measures.
struct TextPathGeom {
  std::vector<TextPathSegment> segments;
  double total = 0;
  std::shared_ptr<const TextPathMeasures> measures;
};

// The path in the coordinates the text is laid in. Contours of length 0 are
// skipped without a gap. A tolerance not above 0 flattens at 0.05.
TextPathGeom build_text_path_geom(const PathData& path, double tolerance);

}  // namespace svgscene
