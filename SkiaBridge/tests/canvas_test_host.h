/*
 * Gives canvas tests a visible host of fixed size that counts the frames it is told to show, and a
 * reader for one pixel of a drawn surface.
 */
#pragma once

// A 200 × 100 view-point host at backing scale 1 for canvas tests.

#include "SkiaBridge/WexoSkiaView.h"

namespace skiabridge::testing {

class CanvasTestHost : public WexoSkiaViewHost {
 public:
  double hostBoundsWidth() const override { return 200; }
  double hostBoundsHeight() const override { return 100; }
  double hostWindowBackingScale() const override { return 1; }
  bool hostIsInWindow() const override { return true; }
  bool hostWindowIsVisible() const override { return true; }
  void hostShowFrame() override { ++frames; }
  int frames = 0;
};

// Needs an image surface of four bytes a pixel: y steps by the stride in bytes, x by whole pixels.
inline std::uint32_t frame_pixel(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                y * cairo_image_surface_get_stride(s))[x];
}

}  // namespace skiabridge::testing
