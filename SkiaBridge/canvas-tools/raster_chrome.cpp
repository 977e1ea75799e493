/*
 * Draws small overlay marks and outlines for the raster canvas with cairo. The two stroke
 * functions use up the path the caller has built, while the others build their own around a given
 * point. Sizes are multiples of b, and each function restores the cairo state it changes.
 */
#include "SkiaBridge/canvas-tools/raster_chrome.h"

#include <cmath>

#include "platform/numbers.h"

namespace skiabridge {

void raster_stroke_ants(cairo_t* cr, double b, double phase) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, b);
  cairo_set_source_rgba(cr, 1, 1, 1, 128 / 255.0);
  // The path is kept for the second pass, which lays black dashes over the solid white line, so
  // the outline shows on light and dark pixels. Changing phase between calls moves the dashes.
  cairo_stroke_preserve(cr);
  const double dash[2] = {4 * b, 4 * b};
  cairo_set_dash(cr, dash, 2, phase);
  cairo_set_source_rgba(cr, 0, 0, 0, 128 / 255.0);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void raster_draw_marker(cairo_t* cr, WexoPoint at, double b) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, b);
  cairo_rectangle(cr, std::round(at.x) - 2.5 * b, std::round(at.y) - 2.5 * b, 5 * b, 5 * b);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void raster_draw_pivot(cairo_t* cr, WexoPoint at, double b) {
  cairo_save(cr);
  cairo_set_line_width(cr, b);
  cairo_new_path(cr);
  // The dark ring is 0.6 b wider in radius than the blue one drawn over it, so a dark rim stays
  // visible outside.
  cairo_arc(cr, at.x, at.y, 4.5 * b + 0.6 * b, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 0, 0, 0, 200 / 255.0);
  cairo_stroke(cr);
  cairo_arc(cr, at.x, at.y, 4.5 * b, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0x4F / 255.0, 0x80 / 255.0, 1.0);
  cairo_stroke(cr);
  cairo_move_to(cr, at.x - 3 * b, at.y);
  cairo_line_to(cr, at.x + 3 * b, at.y);
  cairo_move_to(cr, at.x, at.y - 3 * b);
  cairo_line_to(cr, at.x, at.y + 3 * b);
  cairo_stroke(cr);
  cairo_restore(cr);
}

std::string raster_angle_label(double degrees) {
  // Small angles become a plain zero, so -0.04 reads as 0.0 and not as -0.0.
  return platform::format_fixed(std::abs(degrees) < 0.05 ? 0.0 : degrees, 1) + "\u00b0";
}

void raster_draw_angle_label(cairo_t* cr, WexoPoint anchor, double b, const std::string& text) {
  cairo_save(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12 * b);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  const double cx = anchor.x, baseline = anchor.y - 22 * b;
  // Subtracting the bearing centres the visible ink on the anchor, not the text origin.
  const double x = cx - extents.width / 2 - extents.x_bearing;
  const double padX = 6 * b, padY = 3 * b, r = 3 * b;
  const double left = cx - extents.width / 2 - padX, right = cx + extents.width / 2 + padX;
  // The y bearing is measured from the baseline and is negative for ink above it, so the box
  // follows the actual glyphs.
  const double top = baseline + extents.y_bearing - padY, bottom = baseline + extents.y_bearing + extents.height + padY;
  // A new sub-path keeps cairo from joining an earlier current point to the first arc; the
  // straight sides come from the lines cairo adds between arcs.
  cairo_new_sub_path(cr);
  cairo_arc(cr, right - r, top + r, r, -M_PI / 2, 0);
  cairo_arc(cr, right - r, bottom - r, r, 0, M_PI / 2);
  cairo_arc(cr, left + r, bottom - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, left + r, top + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 210 / 255.0);
  cairo_fill(cr);
  cairo_move_to(cr, x, baseline);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_show_text(cr, text.c_str());
  cairo_restore(cr);
}

void raster_stroke_outline(cairo_t* cr, double b) {
  cairo_save(cr);
  // The dark line is twice as wide as the white one on top, leaving half of b showing on each
  // side.
  cairo_set_line_width(cr, 2 * b);
  cairo_set_source_rgba(cr, 0, 0, 0, 160 / 255.0);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, b);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace skiabridge
