/*
 * Computes what is left of a filled path after an eraser stroke. erase_stroke_paths turns the
 * pointer's points into an area, by way of smooth_stroke_path and a stroke outline, or a disc for
 * a mere dab. erase_stroke_cut subtracts that area, drops crumbs and plans a refit; the planned
 * runs are then fitted, and erase_stroke_finish puts the refitted path into the outcome.
 * erase_stroke_apply performs these stages in order for callers that want the result in one call.
 */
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

// Four cubics, one per quarter, starting and ending at the rightmost point; the handles are r *
// kKappa long, about 5.52 for a radius of 10.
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
      // Twice the signed area, summed over the edges: a 4 by 3 rectangle gives 24 or -24 by
      // direction, hence 12 after the absolute value and the halving.
      sum += a.x * b.y - b.x * a.y;
    }
    area += std::fabs(sum) / 2;
  }
  return area;
}

double segment_distance2(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // Clamping keeps the nearest point on the segment; an edge of no length is measured from its
  // single point.
  const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  const double ex = p.x - a.x - dx * t, ey = p.y - a.y - dy * t;
  return ex * ex + ey * ey;
}

// Whether `p` is inside the closed polylines' fill with every edge farther
// than sqrt(margin2); so far from the edges the winding count is exact.
bool inside_by(const std::vector<Polyline>& rings, bool evenodd, Point p, double margin2) {
  int winding = 0;
  for (const Polyline& ring : rings) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Point a = ring[i], b = ring[i + 1 == n ? 0 : i + 1];
      if (segment_distance2(p, a, b) < margin2) return false;
      const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
      // An edge counts its lower end but not its upper one, so a vertex shared by two rising edges
      // is counted once.
      if (a.y <= p.y) {
        if (b.y > p.y && side > 0) ++winding;
      } else if (b.y <= p.y && side < 0) {
        --winding;
      }
    }
  }
  return evenodd ? (winding & 1) != 0 : winding != 0;
}

bool finite_box(const Rect& box) {
  return !box.empty() && std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) &&
         std::isfinite(box.y1);
}

}  // namespace

// True is a proof that the fills overlap around some probe; false means merely that none was
// found, not that they are apart.
bool fills_surely_meet(const PathData& path, bool evenodd, const PathData& area, const std::vector<Point>& probes,
                       double margin, double clip_tolerance) {
  if (probes.empty() || !(margin > 0) || !std::isfinite(margin) || !(margin > 8 * clip_tolerance)) return false;
  const Rect box = path_bounds(path), area_box = path_bounds(area);
  if (!finite_box(box) || !finite_box(area_box)) return false;
  const double tolerance = margin / 8;
  // Far coordinates against a fine tolerance would flatten into too many
  // points, or stop short of it at the subdivision depth.
  const double extent = std::max({box.x1 - box.x0, box.y1 - box.y0, area_box.x1 - area_box.x0, area_box.y1 - area_box.y0});
  // With a margin of 8 the tolerance is 1, and shapes up to 1,000,000 units across are accepted.
  if (extent > 1e6 * tolerance) return false;
  auto well_inside = [&](Point p, const Rect& b) {
    return p.x > b.x0 + margin && p.x < b.x1 - margin && p.y > b.y0 + margin && p.y < b.y1 - margin;
  };
  std::vector<Point> near;
  for (const Point& p : probes) {
    // A cheap filter: a point this close to or outside a bounding box cannot pass the edge test,
    // and without candidates the flattening is saved.
    if (well_inside(p, box) && well_inside(p, area_box)) near.push_back(p);
  }
  if (near.empty()) return false;
  // The curves lie within the tolerance of these polylines both ways, so a
  // probe `margin` inside them is inside the curves, and inside any other
  // flattening within margin / 8, by more than half the margin.
  const std::vector<Polyline> rings = flatten(path, tolerance);
  const std::vector<Polyline> area_rings = flatten(area, tolerance);
  const double margin2 = margin * margin;
  for (const Point& p : near) {
    // The erased area is filled by the nonzero rule, the path by its own rule.
    if (inside_by(area_rings, false, p, margin2) && inside_by(rings, evenodd, p, margin2)) return true;
  }
  return false;
}

ErasePlan erase_stroke_plan(double width, double base) {
  ErasePlan plan;
  // A base of 1 gives the minimum of 20, a base of 3 gives 30. A width that is 0, negative or NaN
  // falls back to this default.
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
  // The spacing grows with the radius but not below 0.25: radius 10 gives 0.8, radius 2 gives
  // 0.25. The fit's tolerance below is likewise held between 0.15 and 1, so radius 10 gives 0.4
  // and radius 50 gives 1.
  const std::vector<Point> resampled = resample_polyline(points, 0, std::max(0.08 * radius, 0.25));
  const FitResult fit =
      fit_with_corners(resampled, false, std::min(std::max(0.04 * radius, 0.15), 1.0), 30);
  if (fit.ok && !fit.segments.empty()) {
    out.move_to(fit.segments.front().start);
    for (const Cubic& c : fit.segments) out.cubic_to(c.c1, c.c2, c.end);
    return out;
  }
  // Without a usable fit the stroke runs straight through the points as given, not the resampled
  // ones.
  out.move_to(points.front());
  for (std::size_t i = 1; i < points.size(); ++i) out.line_to(points[i]);
  return out;
}

PathData erase_stroke_paths(const std::vector<Point>& points, double radius) {
  if (!(radius > 0) || !std::isfinite(radius) || points.empty()) return {};
  const Point first = points.front();
  double extent = 0;
  for (const Point& p : points) extent = std::max({extent, std::fabs(p.x - first.x), std::fabs(p.y - first.y)});
  // Points that hardly leave the first one give the spine no direction to follow, so the dab
  // becomes a disc around it.
  if (extent < 1e-9) return disc(first, radius);
  const PathData spine = smooth_stroke_path(points, radius);
  if (spine.segments.empty()) return {};
  return stroke_outline(spine, "round", "round", 2 * radius, 4);
}

PathData drop_small_subpaths(const PathData& path, double min_area) {
  if (!(min_area > 0) || path.segments.empty()) return path;
  std::vector<PathData> parts;
  for (const PathSegment& s : path.segments) {
    // Parts begin at moves; segments before a first move form a part too.
    if (s.kind == SegmentKind::move || parts.empty()) parts.emplace_back();
    parts.back().segments.push_back(s);
  }
  // A lone subpath is kept however small it is. With several, even all of them may go, which
  // erase_stroke_cut reports as erased.
  if (parts.size() <= 1) return path;
  PathData kept;
  for (const PathData& part : parts) {
    // Each part is measured alone and by absolute area, so a small hole is dropped just like a
    // small island.
    if (flattened_area(part) >= min_area) {
      kept.segments.insert(kept.segments.end(), part.segments.begin(), part.segments.end());
    }
  }
  return kept;
}

EraseCut erase_stroke_cut(const PathData& path, const PathData& area, bool evenodd, double size,
                          const std::vector<Point>& probes) {
  EraseCut cut;
  EraseOutcome& outcome = cut.outcome;
  if (path.segments.empty() || area.segments.empty()) return cut;
  PathData rest;
  // Runs with the size as passed in, half of it being the margin; the fallback size below is set
  // only after the subtraction.
  const auto surely_meet = [&](double clip_tolerance) {
    return size > 0 && fills_surely_meet(path, evenodd, area, probes, size / 2, clip_tolerance);
  };
  // When no subtraction took place, the outcome keeps its initial state.
  if (!subtract_when_overlapping(path, area, evenodd, false, surely_meet, &rest)) return cut;
  if (rest.segments.empty()) {
    outcome.kind = EraseOutcome::erased;
    return cut;
  }
  double tolerance = 0.1;
  if (!(size > 0) || !std::isfinite(size)) {
    const Rect box = path_bounds(area);
    // Half the shorter side of the area's box stands in for a missing size: 40 by 20 gives 10.
    size = box.empty() ? 0 : std::min(box.x1 - box.x0, box.y1 - box.y0) / 2;
  }
  if (size > 0) {
    // For a size of 10, pieces under 100 * 0.001 = 0.1 square units go.
    rest = drop_small_subpaths(rest, size * size * 0.001);
    if (rest.segments.empty()) {
      outcome.kind = EraseOutcome::erased;
      return cut;
    }
    // A size of 2 gives 0.04, while sizes from 5 up stay at 0.1.
    tolerance = std::min(0.02 * size, 0.1);
  }
  // Must come before the move below, which empties rest.
  cut.refit = plan_refit(write_path_data_coords(rest), tolerance);
  outcome.kind = EraseOutcome::changed;
  outcome.rest = std::move(rest);
  return cut;
}

// Expects the runs of the refit to have been fitted already. If the refit yields no text, or text
// that does not parse to segments, the outcome keeps the path as it was cut.
void erase_stroke_finish(EraseCut& cut) {
  if (cut.outcome.kind != EraseOutcome::changed) return;
  const std::string cleaned = write_refit(cut.refit);
  cut.refit = {};
  if (cleaned.empty()) return;
  PathData parsed = parse_path_data(cleaned);
  if (parsed.ok && !parsed.segments.empty()) cut.outcome.rest = std::move(parsed);
}

EraseOutcome erase_stroke_apply(const PathData& path, const PathData& area, bool evenodd, double size,
                                const std::vector<Point>& probes) {
  EraseCut cut = erase_stroke_cut(path, area, evenodd, size, probes);
  for (std::size_t i = 0; i < cut.refit.runs.size(); ++i) fit_refit_run(cut.refit, i);
  erase_stroke_finish(cut);
  // A member of a local is not moved implicitly on return, so without std::move the path would be
  // copied.
  return std::move(cut.outcome);
}

}  // namespace svgscene
