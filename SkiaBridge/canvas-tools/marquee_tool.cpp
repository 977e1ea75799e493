/*
 * Keeps the two world corners of a selection rectangle and draws them through the camera. set()
 * and cancel() switch it, and drawOverlay hands the state to draw_marquee, which needs no tool
 * object.
 */
#include "SkiaBridge/canvas-tools/marquee_tool.h"

#include <algorithm>
#include <cmath>

#include "SkiaBridge/canvas-tools/tool_view.h"

namespace skiabridge {

void MarqueeTool::set(bool on, WexoPoint start, WexoPoint current) {
  on_ = on;
  start_ = start;
  cur_ = current;
  // Called after on_ has changed, because overlayAnimates() answers from it.
  canvas_.view.overlayAnimationChanged();
  canvas_.view.setNeedsRender();
}

bool MarqueeTool::cancel() {
  if (!on_) return false;
  on_ = false;
  canvas_.view.overlayAnimationChanged();
  return true;
}

void MarqueeTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  if (!on_) return;
  // The cycle of 5 equals one dash period, 3 on and 2 off, so the march repeats without a jump.
  draw_marquee(cr, camera, canvas_.view.backingScale(), canvas_.view.antsPhaseForCycle(5), start_, cur_);
}

void draw_marquee(cairo_t* cr, const cairo_matrix_t& camera, double b, double phase, WexoPoint from, WexoPoint to) {
  double x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
  cairo_matrix_transform_point(&camera, &x0, &y0);
  cairo_matrix_transform_point(&camera, &x1, &y1);
  const double dash[2] = {3 * b, 2 * b};
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, b);
  cairo_set_source_rgb(cr, 0x4F / 255.0, 0x80 / 255.0, 1.0);
  cairo_set_dash(cr, dash, 2, phase);
  // Works for a drag in any direction: device corners (40, 30) and (10, 50) give origin (10, 30),
  // 30 by 20.
  cairo_rectangle(cr, std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace skiabridge
