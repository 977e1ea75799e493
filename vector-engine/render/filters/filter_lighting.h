#pragma once

// Diffuse and specular lighting of an alpha height map with a distant,
// point or spot light, per pixel in row bands. The surface normal comes
// from Sobel-like differences that shrink to the available neighbours at
// the edges of the lit rectangle.

#include <cstdint>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/render/filters/filter_program.h"

namespace svgscene::filters {

struct LightingParams {
  bool specular = false;
  LightSource light;  // user space
  Argb color = 0xffffffffu;
  double surface_scale = 1;
  double constant = 1;  // diffuse or specular constant
  double exponent = 1;  // specular exponent
  Mat3 user_to_pixel;
};

struct LitRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Writes the lit pixels of `rect` into `out` (premultiplied ARGB32, rows of
// `width` pixels); reads the alpha of `in` inside `rect` only.
void light_surface(const std::uint32_t* in, std::uint32_t* out, int width, int height, const LitRect& rect,
                   const LightingParams& params);

}  // namespace svgscene::filters
