/*
 * Keeps one guide line or cross as a few flags, a point and a span, and paints it when asked. The
 * show and hide calls store that state and then signal through onNeedsRender; the pixels change
 * only when the host calls render.
 */
#include "SkiaBridge/WexoSkiaGhostView.h"

#include <cmath>

namespace skiabridge {

void WexoSkiaGhostView::showGuideKind(std::string_view kind, double x, double y, Rect span) {
  active_ = true;
  cross_ = false;
  horizontal_ = kind == "h";
  x_ = x;
  y_ = y;
  span_ = span;
  setNeedsRender();
}

void WexoSkiaGhostView::showCrossAt(double x, double y, Rect span) {
  active_ = true;
  cross_ = true;
  horizontal_ = false;
  x_ = x;
  y_ = y;
  span_ = span;
  setNeedsRender();
}

void WexoSkiaGhostView::hideGuide() {
  if (!active_) return;
  active_ = false;
  cross_ = false;
  setNeedsRender();
}

void WexoSkiaGhostView::render(cairo_t* cr) const {
  cairo_save(cr);
  // The surrounding save and restore confine the clear operator to this paint; left set, it would
  // make the ghost's stroke erase instead of draw.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_restore(cr);
  if (active_) drawGhost(cr);
}

void WexoSkiaGhostView::drawGhost(cairo_t* cr) const {
  cairo_save(cr);
  cairo_set_source_rgba(cr, 0, 0xD0 / 255.0, 1, 1);
  cairo_set_line_width(cr, 1);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  if (cross_ || horizontal_) {
    // A 1-wide line centred on a half fills one pixel row: y 12.3 gives 12.5, covering 12 to 13 on
    // an unscaled context.
    const double y = std::round(y_) + 0.5;
    cairo_move_to(cr, span_.x, y);
    cairo_line_to(cr, span_.x + span_.width, y);
  }
  if (cross_ || !horizontal_) {
    const double x = std::round(x_) + 0.5;
    cairo_move_to(cr, x, span_.y);
    cairo_line_to(cr, x, span_.y + span_.height);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace skiabridge
