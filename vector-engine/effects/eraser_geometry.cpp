#include "vector-engine/effects/eraser_geometry.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "vector-engine/effects/path_refit.h"
#include "vector-engine/effects/polyline_smoothing.h"
#include "vector-engine/effects/stroke_outline.h"
#include "vector-engine/geometry/path_booleans.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"

namespace svgscene {

namespace {

constexpr double kKappa = 0.5522847498307936;

PathData disc(Point c, double r) {
  const double k = r * kKappa;
  PathData p;
  p.move_to({c.x + r, c.y});
  p.cubic_to({c.x + r, c.y + k}, {c.x + k, c.y + r}, {c.x, c.y + r});
  p.cubic_to({c.x - k, c.y + r}, {c.x - r, c.y + k}, {c.x - r, c.y});
  p.cubic_to({c.x - r, c.y - k}, {c.x - k, c.y - r}, {c.x, c.y - r});
  p.cubic_to({c.x + k, c.y - r}, {c.x + r, c.y - k}, {c.x + r, c.y});
  p.close();
  return p;
}

double flattened_area(const PathData& subpath) {
  double area = 0;
  for (const Polyline& line : flatten(subpath, 0.25)) {
    if (line.size() < 3) continue;
    double sum = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const Point a = line[i];
      const Point b = line[(i + 1) % line.size()];
      sum += a.x * b.y - b.x * a.y;
    }
    area += std::fabs(sum) / 2;
  }
  return area;
}

}  // namespace

ErasePlan erase_stroke_plan(double width, double base) {
  ErasePlan plan;
  plan.default_width = std::max(10 * base, 20.0);
  plan.width = width > 0 ? width : plan.default_width;
  return plan;
}

PathData smooth_stroke_path(const std::vector<Point>& points, double radius) {
  PathData out;
  if (points.empty()) return out;
  if (points.size() == 1) {
    out.move_to(points.front());
    return out;
  }
  const std::vector<Point> resampled = resample_polyline(points, 0, std::max(0.08 * radius, 0.25));
  const FitResult fit =
      fit_with_corners(resampled, false, std::min(std::max(0.04 * radius, 0.15), 1.0), 30);
  if (fit.ok && !fit.segments.empty()) {
    out.move_to(fit.segments.front().start);
    for (const Cubic& c : fit.segments) out.cubic_to(c.c1, c.c2, c.end);
    return out;
  }
  out.move_to(points.front());
  for (std::size_t i = 1; i < points.size(); ++i) out.line_to(points[i]);
  return out;
}

PathData erase_stroke_paths(const std::vector<Point>& points, double radius) {
  if (!(radius > 0) || !std::isfinite(radius) || points.empty()) return {};
  const Point first = points.front();
  double extent = 0;
  for (const Point& p : points) extent = std::max({extent, std::fabs(p.x - first.x), std::fabs(p.y - first.y)});
  if (extent < 1e-9) return disc(first, radius);
  const PathData spine = smooth_stroke_path(points, radius);
  if (spine.segments.empty()) return {};
  return stroke_outline(spine, "round", "round", 2 * radius, 4);
}

PathData drop_small_subpaths(const PathData& path, double min_area) {
  if (!(min_area > 0) || path.segments.empty()) return path;
  std::vector<PathData> parts;
  for (const PathSegment& s : path.segments) {
    if (s.kind == SegmentKind::move || parts.empty()) parts.emplace_back();
    parts.back().segments.push_back(s);
  }
  if (parts.size() <= 1) return path;
  PathData kept;
  for (const PathData& part : parts) {
    if (flattened_area(part) >= min_area) {
      kept.segments.insert(kept.segments.end(), part.segments.begin(), part.segments.end());
    }
  }
  return kept;
}

EraseOutcome erase_stroke_apply(const PathData& path, const PathData& area, bool evenodd, double size) {
  EraseOutcome outcome;
  if (path.segments.empty() || area.segments.empty()) return outcome;
  if (!paths_overlap(path, area, evenodd, false)) return outcome;
  PathData rest = path_boolean(path, area, 1, evenodd, false);
  if (rest.segments.empty()) {
    outcome.kind = EraseOutcome::erased;
    return outcome;
  }
  double tolerance = 0.1;
  if (!(size > 0) || !std::isfinite(size)) {
    const Rect box = path_bounds(area);
    size = box.empty() ? 0 : std::min(box.x1 - box.x0, box.y1 - box.y0) / 2;
  }
  if (size > 0) {
    rest = drop_small_subpaths(rest, size * size * 0.001);
    if (rest.segments.empty()) {
      outcome.kind = EraseOutcome::erased;
      return outcome;
    }
    tolerance = std::min(0.02 * size, 0.1);
  }
  const std::string cleaned = refit_path_data(write_path_data_coords(rest), tolerance);
  if (!cleaned.empty()) {
    PathData parsed = parse_path_data(cleaned);
    if (parsed.ok && !parsed.segments.empty()) rest = std::move(parsed);
  }
  outcome.kind = EraseOutcome::changed;
  outcome.rest = std::move(rest);
  return outcome;
}

}  // namespace svgscene
