#pragma once

// What the blend builder reads and mixes: the paint of a blend end, the mix
// of two colours, and two outlines brought to one number of points so that
// they can be mixed point by point. Nothing here changes a scene.

#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/node.h"

namespace svgscene {

// One polyline of a flattened path.
struct FlatContour {
  std::vector<Point> points;
  bool closed = false;
};

// The property's style declaration when not blank, else its attribute when
// not empty, else the default: "#000000" fill, "none" stroke, "1" for
// stroke-width, opacity, fill-opacity and stroke-opacity, empty otherwise.
std::string blend_paint_property(const Node& element, std::string_view property);

// Both colours mixed at t and written "#RRGGBB"; when either is no colour
// ("none", a paint server), `a` below t = 0.5 and `b` from there on.
std::string lerp_color(std::string_view a, std::string_view b, double t);

// `count` points evenly spaced by arc length: a closed contour counts its
// closing segment and does not repeat its start; an open one runs end to
// end. A contour without length gives copies of its first point.
std::vector<Point> resample_polyline(const FlatContour& contour, unsigned count);

}  // namespace svgscene
