#pragma once

// Printing screens on one 8-bit plane. Color Halftone draws, on a square
// lattice rotated by the plane's screen angle, an anti-aliased black dot
// per lattice point whose area follows the darkness around it (ink 0,
// paper 255). Dot Screen overlays a rotated two-dimensional sine pattern on
// a contrast-scaled copy of the source.

#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// max_radius 4..127 px, angle in degrees.
bool color_halftone_u8(const View8& source, const View8& destination, const IRect& rect, double max_radius,
                       double angle, std::string* error);

// size 2..100 px, angle in degrees, contrast finite and above 0.
bool dot_screen_u8(const View8& source, const View8& destination, const IRect& rect, double size, double angle,
                   double contrast, std::string* error);

}  // namespace photodoc::fast
