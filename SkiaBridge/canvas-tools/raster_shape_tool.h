#pragma once

// The raster shape tools (rectangle, rounded rectangle, ellipse, polygon):
// the dragged box becomes an outline in document pixels that the canvas
// turns into a shape layer of the toolbox foreground (or a work path).
// Shift squares the box, Option centres it on the press, whatever was held
// at the press. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SkiaBridge/values/WexoPoint.h"

namespace skiabridge {

class RasterToolCanvas;
struct RasterGestureRecord;

struct RasterShapeBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// One element of an outline: 'M', 'L', 'C' (two control points, then the
// end) or 'Z'; only the points the command uses count.
struct RasterShapeSegment {
  char command = 'M';
  WexoPoint points[3];
};

bool raster_is_shape_tool(std::string_view tool);
RasterShapeBox raster_shape_box(const RasterGestureRecord& record, std::uint64_t flags);
// The outline of `tool` in `box`: an ellipse of four quarter curves, a
// polygon of clamp(round(sides), 3, 100) vertices from the top middle, a
// rounded rectangle of radius min(radius, half the shorter side), else a
// rectangle.
std::vector<RasterShapeSegment> raster_shape_outline(std::string_view tool, const RasterShapeBox& box, double radius,
                                                     double sides);
// Path data text: the commands separated by spaces, numbers with at most
// three decimals.
std::string raster_shape_path_text(const std::vector<RasterShapeSegment>& outline);
// "Rectangle Tool", "Rounded Rectangle Tool", "Ellipse Tool", "Polygon Tool".
const char* raster_shape_label(std::string_view tool);

class RasterShapeTool {
 public:
  explicit RasterShapeTool(RasterToolCanvas& canvas) : canvas_(canvas) {}

  // Creates the shape of a drag that moved, unless its box is under a pixel.
  void commit(const RasterGestureRecord& record, std::uint64_t flags);

 private:
  RasterToolCanvas& canvas_;
};

}  // namespace skiabridge
