#pragma once

// The raster Line tool's geometry: a straight stroke of a given weight
// between two pixels, as the hull of two weight × weight squares, with an
// optional four-point arrowhead at either end that shortens the stroke.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/kernels/polygon_coverage.h"

namespace photodoc {

// The caller clamps weight to 1…99, arrow width to 5…99, arrow length to
// 7…99 and concavity to 0…50.
struct LineSpec {
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::int32_t weight = 1;
  std::uint8_t arrow_at_start = 0;
  std::uint8_t arrow_at_end = 0;
  std::int32_t arrow_width = 5;
  std::int32_t arrow_length = 7;
  std::int32_t concavity = 0;
};

struct LineShape {
  std::uint8_t has_body = 1;
  std::int32_t start_x = 0, start_y = 0;  // the body's ends, shortened by arrowheads
  std::int32_t end_x = 0, end_y = 0;
  std::vector<fast::PointD> body;
  std::vector<fast::PointD> start_arrow;
  std::vector<fast::PointD> end_arrow;
  IRect bounds;  // whole pixels covering every polygon; empty without any
};

LineShape line_shape(const LineSpec& spec);
// The convex outline (collinear points dropped) of a weight × weight
// square whose top-left corner lies ⌊weight / 2⌋ up and left of each point.
std::vector<fast::PointD> swept_square_hull(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                                            std::int32_t weight);
// The shape's polygons into the coverage plane over `rect` (data[0] at
// its top-left corner).
void rasterize_line_shape(const LineShape& shape, const IRect& rect, std::uint8_t* data, std::ptrdiff_t stride);

}  // namespace photodoc
