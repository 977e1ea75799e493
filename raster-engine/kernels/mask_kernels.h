#pragma once

// The selection kernels behind Feather and Border: a Gaussian softening of
// a coverage plane and the fringe band around its edge.

#include <cstdint>
#include <string>

#include "raster-engine/document/plane8.h"

namespace photodoc::fast {

// How far feathering by `radius` reaches past the coverage (the blur's
// reach at sigma min(radius, 1000)); 0 for a radius at or below 0.
std::int32_t feather_margin(double radius);
// Replaces `plane` by its Gaussian blur of sigma min(radius, 1000), edges
// replicated; unchanged for a radius at or below 0. False, plane unchanged,
// with "feather: empty coverage plane", "feather: allocation failed" or
// "feather: " and the blur's sentence.
bool feather_coverage(Plane8& plane, std::string* error, double radius);

// How far a fringe of `width` reaches past the edge: with c the width
// rounded up to even and k = (c + 255) / c, 255 / k + 2; 0 for a width at
// or below 0.
std::int32_t fringe_margin(std::int32_t width);
// The band around the coverage's edge (128 and above counts as inside):
// 255 on the edge, falling by k per step of city-block distance. Odd widths
// seed only inside edge pixels, even widths both sides. `out` becomes a
// plane of the coverage's size. False with "fringe: bad arguments" or
// "fringe: allocation failed".
bool fringe_plane(const Plane8& coverage, std::int32_t width, Plane8& out, std::string* error);

}  // namespace photodoc::fast
