#pragma once

// Dilation (maximum) and erosion (minimum) of an 8-bit plane by an octagon
// whose reach along rows and columns is exactly the radius: van Herk/
// Gil-Werman passes along rows, columns and both diagonals (cost per pixel
// independent of the radius), and a 3 x 3 cross for radii 2 and 3 mod 4.
// The plane's edges repeat outward, so its border neither grows nor erodes.

#include <cstdint>
#include <string>

#include "raster-engine/document/plane8.h"

namespace photodoc::fast {

// Running extreme of x[i - h .. i + h] (positions off the line ignored) for
// each of the n bytes of `line` into `out`; h <= 0 copies.
void vhgw_line_max(const std::uint8_t* line, std::int32_t n, std::int32_t h, std::uint8_t* out);
void vhgw_line_min(const std::uint8_t* line, std::int32_t n, std::int32_t h, std::uint8_t* out);

// `dst` becomes a plane of `src`'s size; radius <= 0 copies. False with
// "min/max: empty plane" or "min/max: allocation failed".
bool alternating_min_max(const Plane8& src, std::int32_t radius, bool maximum, Plane8& dst, std::string* error);

}  // namespace photodoc::fast
