#pragma once

// One pixel of the raster tools' overlay drawn alone on a transparent
// image, for the tests that look at the chrome.

#include <cairo.h>

#include <cstdint>

#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"

namespace skiabridge::testing {

// The premultiplied ARGB pixel at device (x, y) of a `width` × `height`
// image, `scale` device pixels to a document pixel, backing scale 1.
inline std::uint32_t raster_overlay_pixel(const RasterToolDispatch& tools, int width, int height, double scale, int x,
                                          int y) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_matrix_t camera;
  cairo_matrix_init_scale(&camera, scale, scale);
  tools.drawOverlay(cr, camera, 1, 0);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
  cairo_surface_destroy(surface);
  return pixel;
}

}  // namespace skiabridge::testing
