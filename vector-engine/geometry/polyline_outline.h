#pragma once

// The filled outline of the stroke of a straight-segment contour, as path
// data: mitred joins, butt, square or round caps. Points are in user units,
// y growing downwards. The outline is filled with the nonzero rule: a closed
// contour gives its outer ring and its inner ring running the other way, so
// the band stays whole where an offset ring crosses itself at sharp turns.

#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/geometry/mat3.h"

namespace svgscene {

// The polyline moved sideways by `distance`, one point per input point. For a
// closed polyline a positive distance moves outwards whichever way it runs.
// Corners take the mitre point, or the incoming normal alone where the path
// turns back by more than about 148 degrees.
std::vector<Point> offset_polyline(const std::vector<Point>& points, bool closed, double distance);

// "M…L…" (and "Z" when closed) after Douglas–Peucker simplification with a
// tolerance of 0.6; empty for fewer than two points.
std::string polyline_path_text(const std::vector<Point>& points, bool closed);

// The outline of the stroke of half width `half_width`: for a closed contour
// the outer ring then the reversed inner ring; for an open one a single ring
// with the caps "round" and "square" (exactly), any other text butt.
std::string stroke_outline_text(const std::vector<Point>& points, bool closed, std::string_view linecap,
                                double half_width);

}  // namespace svgscene
