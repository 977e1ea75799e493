/*
 * Turns a stored brush width into a diameter, then into a ring shown either by a named cursor or
 * by drawing on the canvas. A result of 0 from the size functions means that there is no ring of
 * that kind to show.
 */
#include "SkiaBridge/canvas-tools/brush_ring.h"

#include <cmath>

namespace skiabridge {

namespace {

constexpr double kSprayDefault = 10;
constexpr double kEraserDefault = 20;
constexpr double kRingMin = 3;
constexpr double kRingMax = 124;

}  // namespace

double checked_brush_width(double width) { return std::isfinite(width) && width > 0 ? width : 0; }

double brush_diameter(std::string_view tool, double width) {
  const double usable = checked_brush_width(width);
  if (tool == "spray") return usable > 0 ? usable : kSprayDefault;
  if (tool == "eraser") return usable > 0 ? usable : kEraserDefault;
  return 0;
}

double brush_ring_cursor_points(double diameter, double viewPointsPerUnit, double backingScale) {
  // Written as negations so that NaN is refused too.
  if (!(diameter > 0) || !(backingScale > 0)) return 0;
  const double points = diameter * viewPointsPerUnit;
  // A diameter of 20 at 2 points per unit gives 40 and fits; at 7 it gives 140, over the limit, so
  // the result is 0.
  if (!std::isfinite(points) || points < kRingMin || points > kRingMax) return 0;
  return points;
}

std::string brush_ring_cursor_name(double ringPoints) {
  return "ring-" + std::to_string(static_cast<int>(std::lround(ringPoints)));
}

void draw_brush_ring(cairo_t* cr, WexoPoint centre, double radius, double backingScale) {
  if (!(radius >= 0.5)) return;
  const double k = backingScale > 0 ? backingScale : 1;
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  // cairo_save does not cover the current path, and a leftover point would be joined to the arc by
  // a line.
  cairo_new_path(cr);
  cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1, 1, 1, 235 / 255.0);
  // White goes first and wider: the black line of width k covers its middle, leaving 0.75 k of
  // white on each side.
  cairo_set_line_width(cr, 2.5 * k);
  cairo_stroke_preserve(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 200 / 255.0);
  cairo_set_line_width(cr, k);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace skiabridge
