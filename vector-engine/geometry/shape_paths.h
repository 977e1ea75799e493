#pragma once

// The outline of every shape element as path data, in the element's own
// coordinates (its transform not applied).

#include <vector>

#include "vector-engine/geometry/path_data.h"
#include "vector-engine/geometry/svg_lengths.h"
#include "vector-engine/scene/node.h"

namespace svgscene {

// Empty when w or h is not above 0. A radius that is not above 0 counts as
// absent and takes the other one; both are clamped to half the side.
PathData rounded_rect_path(double x, double y, double w, double h, double rx, double ry);
// Two half arcs from (cx + rx, cy); empty when a radius is not above 0.
PathData ellipse_path(double cx, double cy, double rx, double ry);
PathData line_path(double x1, double y1, double x2, double y2);
PathData poly_path(const std::vector<Point>& points, bool closed);

// Path of a path, rect, image, circle, ellipse, line, polyline or polygon
// element; empty (and ok) for anything else. Lengths are read as plain
// leading numbers. An ellipse with one radius uses it for both.
PathData shape_path(const Node& node);
// The same with lengths in units and percentages of the frame's viewport,
// as the renderer draws them.
PathData shape_path(const Node& node, const LengthFrame& frame);

}  // namespace svgscene
