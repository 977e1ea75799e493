#pragma once

// Runs a filter program over the pixels of the element drawn without it.
// All images of one run share the work area's size; each step writes only
// inside its subregion, which keeps every step's crop. Pixels are
// premultiplied ARGB32 in Cairo's native order.

#include <cstdint>
#include <string>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/render/filters/filter_program.h"
#include "vector-engine/render/filters/premultiplied_kernels.h"

namespace svgscene::filters {

// Where the work area sits: `user_to_pixel` maps the element's user space to
// pixels of the work area; (origin_x, origin_y) is the canvas position of
// the work area's pixel (0, 0).
struct FilterPlacement {
  Mat3 user_to_pixel;
  double origin_x = 0;
  double origin_y = 0;
};

// The filter region's pixels in the work area, cut to it: [x0, x1) × [y0, y1).
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};
PixelRect pixel_rect(const FilterRect& rect, const Mat3& user_to_pixel, int width, int height);

// How far, in work-area pixels, the steps may move content: the margin the
// source must be drawn beyond the visible frame. Unbounded reach (tiling)
// comes back as a very large number.
double filter_reach(const FilterProgram& program, const Mat3& user_to_pixel);

// Replaces `image` (the source graphic) by the filter's result, cut to the
// filter region. False with a sentence when the intermediate images cannot
// be had.
bool run_filter(const FilterProgram& program, const Argb32View& image, const FilterPlacement& placement,
                std::string* error = nullptr);

}  // namespace svgscene::filters
