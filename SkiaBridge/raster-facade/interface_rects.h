#pragma once

// Rectangles handed in by the interface (document pixels, doubles, x along
// the columns, y along the rows) as engine rectangles.

#include <cstdint>

#include "raster-engine/document/irect.h"

namespace skiabridge {

// Rounded half away from zero and held to the 32-bit range; 0 for NaN.
std::int32_t round_edge(double value);
// Each corner rounded; a negative width or height is taken from the other
// corner.
photodoc::IRect irect_from_interface(double x, double y, double width, double height);

}  // namespace skiabridge
