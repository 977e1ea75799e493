/*
 * Parses path text once, then lets the segment kinds decide whether the path itself or a flattened
 * point list is measured.
 */
#include "vector-engine/effects/arc_sampler.h"

#include <vector>

#include "vector-engine/effects/contour_sampler.h"
#include "vector-engine/effects/polyline_sampler.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"

namespace svgscene {

std::unique_ptr<ArcSampler> ArcSampler::from_path_data(std::string_view text) {
  if (text.empty()) return nullptr;
  const PathData path = parse_path_data(text);
  if (path.segments.empty()) return nullptr;
  bool curved = false;
  for (const PathSegment& seg : path.segments) {
    curved = curved || seg.kind == SegmentKind::quad || seg.kind == SegmentKind::cubic || seg.kind == SegmentKind::arc;
  }
  if (curved) {
    auto sampler = std::make_unique<ContourSampler>(path);
    // A NaN length fails this comparison too, so it also gives null.
    if (sampler->length() > 0) return sampler;
    return nullptr;
  }
  std::vector<Point> points;
  for (const Polyline& line : flatten(path, 0.25)) {
    for (const Point& p : line) {
      // Drops exact repeats of the previous point, across subpath borders too: (0,0) (5,0) (5,0)
      // (9,0) keeps three points.
      if (points.empty() || points.back().x != p.x || points.back().y != p.y) points.push_back(p);
    }
  }
  // A path repeating one point has shrunk to a single entry here.
  if (points.size() < 2) return nullptr;
  return std::make_unique<PolylineSampler>(std::move(points));
}

}  // namespace svgscene
