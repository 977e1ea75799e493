#pragma once

// The paints of the raster canvas's chrome, shared by the selection's ants,
// the rubber bands of the gestures, the transform boxes and the brush
// outline. Everything is drawn in device pixels; `b` is the backing scale
// (device pixels per view point).

#include <cairo.h>

#include <string>

#include "SkiaBridge/values/WexoPoint.h"

namespace skiabridge {

// Strokes the current path as marching ants: a half-white base under
// half-black dashes of 4 view points, one view point wide, unsmoothed.
void raster_stroke_ants(cairo_t* cr, double b, double phase);
// A square marker of 5 view points: white with a black border.
void raster_draw_marker(cairo_t* cr, WexoPoint device, double b);
// The pivot of a transform box: a blue ring with a cross over a dark halo.
void raster_draw_pivot(cairo_t* cr, WexoPoint device, double b);
// A white label on a dark rounded back, centred on `anchor` and lifted 22
// view points above it.
void raster_draw_angle_label(cairo_t* cr, WexoPoint anchor, double b, const std::string& text);
// The angle text of a box: "%.1f°", 0 below 0.05 degrees.
std::string raster_angle_label(double degrees);
// The brush outline: a dark then a white ring (or square) along the path.
void raster_stroke_outline(cairo_t* cr, double b);

}  // namespace skiabridge
