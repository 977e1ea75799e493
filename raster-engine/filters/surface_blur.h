#pragma once

// Surface Blur: an edge-preserving (bilateral) blur of one 8-bit plane.
// Every neighbour is weighted by a Gaussian of its distance (sigma = radius
// / 2) and a Gaussian of its difference from the centre (sigma = threshold
// / sqrt 6 levels). Radii up to 15 are computed directly over the square
// window; larger radii go through the bilateral grid, whose cost does not
// grow with the radius.

#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// radius 1..100 px, threshold 2..255 levels.
bool surface_blur_u8(const View8& source, const View8& destination, const IRect& rect, int radius, int threshold,
                     std::string* error);

// How far around its rect Surface Blur reads, for the radius clamped to
// 1..100: the radius up to 15, above that the grid's margin.
int surface_blur_halo(int radius);

}  // namespace photodoc::fast
