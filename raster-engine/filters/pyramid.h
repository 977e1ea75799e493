#pragma once

// Gaussian and Laplacian pyramids of float planes: the 2:1 reduction with
// the 5-tap binomial kernel (1 4 6 4 1) / 16, its expansion, pyramids built
// from them and the collapse of a Laplacian pyramid back into a plane.
// Level k+1 measures ((w + 1) / 2) x ((h + 1) / 2) of level k. `threads`
// <= 0: the process pool. Failures answer false with a sentence; a failed
// build leaves the pyramid partly filled.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/filters/plane_f.h"

namespace photodoc::fast {

// Level k holds widths[k] x heights[k] floats, stride = width; level 0 is the
// finest. Consistent when the three lists have one length and every buffer
// its level's size.
struct Pyramid {
  std::vector<std::vector<float>> levels;
  std::vector<std::int32_t> widths;
  std::vector<std::int32_t> heights;
};

// The destination measures ((w + 1) / 2) x ((h + 1) / 2) of the source.
bool pyramid_down(const ConstPlaneF& source, const PlaneF& destination, int threads, std::string* error);
// The destination's size must reduce to the source's.
bool pyramid_up(const ConstPlaneF& source, const PlaneF& destination, int threads, std::string* error);

// Gives `out` the levels of a width x height plane, as gaussian_pyramid
// counts them, keeping its buffers when it has that shape already (their
// contents then stay); false when memory runs out or a side is below 1.
bool shape_pyramid(Pyramid& out, int levels, int width, int height);
// min(levels, pyramid_level_count(w, h, 4)) levels; previous contents are
// discarded, buffers of the same shape reused. The source may be `out`'s own
// level 0 when shape_pyramid gave it this shape, so that a caller fills level 0
// and the rest is built without a copy.
bool gaussian_pyramid(const ConstPlaneF& source, int levels, Pyramid& out, int threads, std::string* error);
// Every level but the coarsest minus the expansion of the next.
bool laplacian_pyramid(const ConstPlaneF& source, int levels, Pyramid& out, int threads, std::string* error);
// The plane a Laplacian pyramid came from; the destination has level 0's size.
bool collapse_pyramid(const Pyramid& pyramid, const PlaneF& destination, int threads, std::string* error);

// 1 plus the halvings (rounding up) made while both sides exceed `minimum`
// (read as at least 1), at most 33; 0 when a side is below 1.
int pyramid_level_count(int width, int height, int minimum);

}  // namespace photodoc::fast
