#pragma once

// Replacing a polyline (a flattened or hand-drawn path, open or closed) by a
// chain of cubics within a distance tolerance, keeping sharp corners: corners
// are found by comparing the polyline's direction over a window of arc length
// before and after each point, and the runs between them are fitted apart.
// Tolerances here are distances in the points' units.

#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/geometry/path_ops.h"

namespace svgscene {

struct FitResult {
  bool ok = false;      // at least one segment was produced
  bool closed = false;  // as requested
  // In order, each starting where the one before ends; a closed result's last
  // segment ends exactly on the first one's start.
  std::vector<Cubic> segments;
  double max_error = 0;  // largest distance of an accepted piece from its points
};

// Drops every point within 1e-9 of the last point kept and, when closed,
// trailing points within 1e-9 of the first while more than one remains.
std::vector<Point> clean_polyline(const std::vector<Point>& points, bool closed);

// Subdivides edges longer than `max_edge` (when positive; at most 4096 points
// inserted per edge) and drops points within `min_spacing` (at least 1e-9) of
// the last point kept. The first and the last point are always kept.
std::vector<Point> resample_polyline(const std::vector<Point>& points, double max_edge, double min_spacing);

// Ascending indices of the points where the direction turns by more than
// `angle` degrees over windows of `radius` arc length; of corners closer than
// `radius` along the polyline only the sharpest (then the lowest index) stays.
std::vector<int> detect_corners(const std::vector<Point>& points, bool closed, double radius, double angle);

// One fit of the whole polyline, without corner handling; a closed polyline
// of more than four points is fitted in two halves.
FitResult fit_through_points(const std::vector<Point>& points, bool closed, double tolerance);

// The polyline cut at its corners (found over 8 × tolerance), each run fitted
// with fit_through_points; a closed polyline starts at its first corner.
FitResult fit_with_corners(const std::vector<Point>& points, bool closed, double tolerance, double corner_angle);

}  // namespace svgscene
