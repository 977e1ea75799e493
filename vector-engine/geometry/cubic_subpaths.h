#pragma once

// The form the distort commands work on: every subpath a chain of cubics, each
// starting where the one before ends. Straight input becomes straight cubics
// (controls at the thirds) and comes back as lines.

#include <functional>
#include <vector>

#include "vector-engine/geometry/path_data.h"
#include "vector-engine/geometry/path_ops.h"

namespace svgscene {

struct CubicSubpath {
  std::vector<Cubic> cubics;  // never empty in the lists made here
  bool closed = false;
};

// Lines, quadratics and arcs become cubics; zero-length lines are dropped, a
// closing line is added where Z closes a gap, a lone move gives nothing.
std::vector<CubicSubpath> to_cubic_subpaths(const PathData& path);

// Straight cubics as L, a closing line that returns to the start folded into
// Z, everything else as C.
PathData from_cubic_subpaths(const std::vector<CubicSubpath>& subpaths);

// Every cubic split into ceil(length / step) pieces of equal parameter (at
// most 64; one when step is not above 1e-9), each piece's four points mapped
// by `f`, so that a bending map bends straight segments too.
std::vector<CubicSubpath> map_cubic_subpaths(const std::vector<CubicSubpath>& subpaths,
                                             const std::function<Point(const Point&)>& f, double step);

}  // namespace svgscene
