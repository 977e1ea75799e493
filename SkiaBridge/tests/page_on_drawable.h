#pragma once

// Where the camera puts the page: shared by the canvas tests and the window
// tests above them.

#include <array>

#include "SkiaBridge/WexoSkiaView.h"

namespace skiabridge {

// The page's rectangle (0, 0, width, height in document units) on the
// drawable, in device pixels: left, top, right, bottom.
inline std::array<double, 4> page_on_drawable(const WexoSkiaView& canvas, double width, double height) {
  cairo_matrix_t m = canvas.cameraMatrix();
  double x0 = 0, y0 = 0, x1 = width, y1 = height;
  cairo_matrix_transform_point(&m, &x0, &y0);
  cairo_matrix_transform_point(&m, &x1, &y1);
  return {x0, y0, x1, y1};
}

}  // namespace skiabridge
