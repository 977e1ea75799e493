#pragma once

// The kernels on 8-bit coverage planes (selection masks, alpha planes): a
// Gaussian blur tuned for masks, Feather on top of it, the fringe band of
// Border, and the nearest-core map behind Defringe.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// Blurs `rect` of `src` into `dst` (rect's top-left at dst's origin) with
// the sampled Gaussian of `sigma`: edge pixels repeat past the plane, pixels
// beyond the rect but inside the plane are real neighbours. Constant windows
// are table look-ups, so mostly 0/255 masks cost little away from edges.
// Anything outside 0 < sigma < 10, or a bad view or rect, goes unchanged to
// run_kernel_sigma, whose sentences are returned. Otherwise false only with
// "could not allocate the Gaussian scratch buffers".
bool gaussian_blur_mask_u8(const View8& src, const View8& dst, const IRect& rect, double sigma, std::string* error);

// How far feathering by `radius` reaches past the coverage (the blur's
// support at sigma min(radius, 1000)); 0 for a radius at or below 0.
std::int32_t feather_margin(double radius);
// Replaces `plane` by its Gaussian blur of sigma min(radius, 1000), edges
// replicated; unchanged for a radius at or below 0. False, plane unchanged,
// with "feather: empty coverage plane", "feather: allocation failed" or
// "feather: " and the blur's sentence.
bool feather_coverage(Plane8& plane, double radius, std::string* error);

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

// For every pixel with alpha above 0 that is not core (core: city-block
// depth into the opaque area, alpha >= 128, above `limit`), the index
// (row * width + column) of its Euclidean-nearest core pixel; -1 for core
// and fully transparent pixels. False with "defringe: bad plane"; false
// without a sentence, `indices` empty, when there is no core.
bool defringe_map(const std::uint8_t* alpha, std::int32_t width, std::int32_t height, std::int64_t stride,
                  std::int32_t limit, std::vector<std::int32_t>& indices, std::string* error);

}  // namespace photodoc::fast
