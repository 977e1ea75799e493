#pragma once

// Polygons filled into an 8-bit coverage plane with exact area
// anti-aliasing (straight edges), united by maximum so that overlapping
// polygons never add up; and the hardening of a coverage plane.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster-engine/document/irect.h"

namespace photodoc::fast {

// x the column, y the row, in pixels (a pixel's centre at +0.5).
struct PointD {
  double x = 0;
  double y = 0;
};

// Writes every byte of `rect`: data[0] is pixel (rect.top, rect.left), rows
// `stride` bytes apart. Polygons of fewer than three points are skipped;
// winding counts by its absolute value. Row bands on the worker pool.
void rasterize_polygons_u8(const std::vector<std::vector<PointD>>& polygons, const IRect& rect, std::uint8_t* data,
                           std::ptrdiff_t stride);

}  // namespace photodoc::fast

namespace photodoc {

// Every byte 128 and up becomes 255, the others 0.
void threshold_coverage(std::uint8_t* data, std::int32_t rows, std::int32_t cols, std::ptrdiff_t stride);

}  // namespace photodoc
