#pragma once

// Geometry over path data: conversion to cubics, exact bounds, flattening,
// point-in-path and point-to-path distance.

#include <utility>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/geometry/path_data.h"

namespace svgscene {

struct Cubic {
  Point start;
  Point c1;
  Point c2;
  Point end;
};

using Polyline = std::vector<Point>;

// The path with every point mapped by `m`; arcs become cubics, quadratics
// stay quadratics.
PathData transform_path(const PathData& path, const Mat3& m);

// Bernstein forms at parameter t.
Point cubic_point(const Cubic& cubic, double t);
Point quad_point(Point start, Point control, Point end, double t);

// De Casteljau at t: the halves before and after the point at t.
std::pair<Cubic, Cubic> split_cubic(const Cubic& cubic, double t);

// The part of the cubic between parameters t0 and t1, running from t0 to t1
// (reversed when t1 < t0).
Cubic cubic_between(const Cubic& cubic, double t0, double t1);

// First derivative of the cubic at t.
Point cubic_derivative(const Cubic& cubic, double t);

// The SVG elliptical arc from `from` as cubics (at most 90 degrees each); the
// last piece ends exactly at the arc's end point. No cubics when the end equals
// `from`; one straight cubic when a radius is 0.
std::vector<Cubic> arc_to_cubics(Point from, const PathSegment& arc);

std::vector<Cubic> to_cubics(const PathData& path);

// Parameters in (0, 1) where the cubic's x (or y, with the other coordinates)
// has a zero derivative.
std::vector<double> cubic_extrema(double p0, double p1, double p2, double p3);

// Exact bounds: curve extrema, end points and every move point; empty
// {1, 1, 0, 0} for a path with none.
Rect path_bounds(const PathData& path);

// Appends to `out` the end points of an adaptive subdivision of the cubic, until
// both controls lie within `tolerance` of the chord (or 23 levels deep).
void subdivide_cubic(const Cubic& cubic, double tolerance, Polyline& out, int depth = 0);

// One polyline per subpath with at least two points. A tolerance not above 0
// means 0.25.
std::vector<Polyline> flatten(const PathData& path, double tolerance);

bool path_contains(const PathData& path, Point point, bool even_odd);

// Smallest distance to the flattened outline (subpaths not closed); infinity
// for a path with nothing drawable.
double path_distance(const PathData& path, Point point);

}  // namespace svgscene
