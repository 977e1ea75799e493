#pragma once

// The geometry a shape drag describes: the box of a rectangle, rounded
// rectangle or ellipse, or the centre, radius and rotation of a polygon or
// star, from the press point and the pointer. World units throughout.

#include <string_view>
#include <vector>

#include "SkiaBridge/values/WexoCanvasViewOptions.h"
#include "SkiaBridge/values/WexoPoint.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

struct ShapeDragGeometry {
  // Empty while the drag spans nothing.
  svgscene::Rect box;
  // Polygons and stars: radius (0 for none) and rotation in radians.
  double radius = 0;
  double rotation = 0;
};

// Shift squares the box (a circle, a vertex straight up); Alt grows it
// from the press point as its centre. A grid with a positive step rounds
// sizes, radii and corners onto it, corners and centres counted from the
// grid origin.
ShapeDragGeometry shape_drag_geometry(std::string_view kind, WexoPoint start, WexoPoint pointer, bool shift,
                                      bool alt, const WexoSnapConfig& grid);

// The corners of the polygon or star the window's model makes from a
// centre, radius and rotation: six sides, five points whose inner radius
// is half the outer one.
std::vector<WexoPoint> shape_outline(std::string_view kind, WexoPoint centre, double radius, double rotation);

}  // namespace skiabridge
