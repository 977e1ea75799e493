#pragma once

// Point maps for the warps: turning a plane by any angle onto its rotated
// bounding size, and sending a destination quadrilateral onto a source
// rectangle. Angles are whole tenths of a degree, positive clockwise on
// screen (rows grow downward); angles 3600 tenths apart agree.

#include <cstdint>

#include "raster-engine/geometry/geometry_kernels.h"

namespace photodoc::fast {

// Degrees to whole tenths folded into (-1800, 1800], halves away from zero.
// False for a non-finite angle or one of 360 degrees or more either way.
bool angle_to_tenths(double degrees, std::int32_t* tenths);

// The size of an R x C plane turned by `tenths`; false when rows or cols is
// not positive.
bool rotated_size(std::int32_t rows, std::int32_t cols, std::int32_t tenths, std::int32_t* out_rows,
                  std::int32_t* out_cols);

// Destination (of rotated_size) -> source map turning about both centres;
// the identity for a non-positive size.
GeoMap rotation_map(std::int32_t rows, std::int32_t cols, std::int32_t tenths);

// The same map between pixel-corner and pixel-centre coordinates.
GeoMap center_geo_map(const GeoMap& map);

// Corners are x0, y0, x1, y1, x2, y2, x3, y3 in the destination, standing for
// the source rectangle's top-left, top-right, bottom-right, bottom-left.
// An affine map for a parallelogram, else a quad map.
GeoMap parallelogram_map(const double corners[8], double origin_x, double origin_y, double width, double height);
// An affine or projective map; false for degenerate corners or a
// non-positive size.
bool corner_map(const double corners[8], double origin_x, double origin_y, double width, double height, GeoMap& out);

}  // namespace photodoc::fast
