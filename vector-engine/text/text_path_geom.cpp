/*
 * Turns a path into a form that can be sampled by arc length. Contours are measured first and laid
 * end to end on one running length; straight pieces from flattening are used only when that yields
 * no usable length. The result therefore holds one form or the other, or a total of 0.
 */
#include "vector-engine/text/text_path_geom.h"

#include <algorithm>
#include <cmath>

#include "vector-engine/geometry/path_ops.h"

namespace svgscene {

namespace {

constexpr double kResolutionScale = 64;
constexpr double kDefaultTolerance = 0.05;
// Paths smaller than this many units are measured finer in proportion: a
// small path shown magnified must keep its glyphs where the drawing puts it.
constexpr double kMeasuredExtent = 500;

}  // namespace

TextPathGeom build_text_path_geom(const PathData& path, double tolerance) {
  TextPathGeom geom;
  if (path.segments.empty()) return geom;

  auto measures = std::make_shared<TextPathMeasures>();
  double sum = 0;
  const Rect box = path_bounds(path);
  const double extent = box.empty() ? 0 : std::max(box.x1 - box.x0, box.y1 - box.y0);
  // An extent of 50 gives 64 * 500 / 50 = 640; the cap keeps the factor finite for tiny extents.
  const double resolution =
      extent > 0 && extent < kMeasuredExtent ? kResolutionScale * std::min(kMeasuredExtent / extent, 1e9) : kResolutionScale;
  for (ContourMeasure& contour : measure_contours(path, resolution)) {
    const double length = contour.length();
    if (!(length > 0) || !std::isfinite(length)) continue;
    // The sum is stored before this contour's length is added, so it is the contour's start.
    measures->contours.push_back({std::move(contour), sum});
    sum += length;
  }
  if (!measures->contours.empty() && std::isfinite(sum) && sum > 0) {
    geom.total = sum;
    geom.measures = std::move(measures);
    return geom;
  }

  if (!(tolerance > 0)) tolerance = kDefaultTolerance;
  for (const Polyline& line : flatten(path, tolerance)) {
    for (std::size_t i = 1; i < line.size(); ++i) {
      const double dx = line[i].x - line[i - 1].x;
      const double dy = line[i].y - line[i - 1].y;
      const double length = std::hypot(dx, dy);
      if (!(length > 0) || !std::isfinite(length)) continue;
      geom.segments.push_back({line[i - 1].x, line[i - 1].y, dx, dy, length, geom.total});
      geom.total += length;
    }
  }
  // An overflowing total is turned into an empty geometry, which samplers reject.
  if (!std::isfinite(geom.total)) {
    geom.segments.clear();
    geom.total = 0;
  }
  return geom;
}

}  // namespace svgscene
