#pragma once

// Splitting a frame on a large image surface into row bands that draw at
// once, each through its own Cairo context onto its rows of the surface.

#include <cairo.h>

#include <vector>

namespace svgscene::renderer {

struct Band {
  int y0 = 0;  // device rows [y0, y1)
  int y1 = 0;
  // The canvas's state, read once before the bands start.
  cairo_matrix_t matrix;
  std::vector<cairo_rectangle_t> clip;  // device rectangles
  cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
  double tolerance = 0.1;

  // A context on the band's rows of the canvas's surface, with its matrix
  // and clip. Safe to call from any thread.
  cairo_t* begin(cairo_surface_t* target) const;
  void end(cairo_t* band) const;
};

// True, with the bands, when the canvas draws straight onto a plain ARGB32
// image surface whose clip is a set of rectangles tall enough to split and
// more than one worker can draw. Otherwise the caller draws serially.
bool plan_bands(cairo_t* canvas, std::vector<Band>* bands);

}  // namespace svgscene::renderer
