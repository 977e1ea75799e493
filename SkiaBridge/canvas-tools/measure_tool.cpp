/*
 * Measures the distance and angle between two world points. A press fixes start_, dragging moves
 * end_ through endFor(), and the release reports the result. active_ covers the drag only, while
 * shown_ keeps the line on screen afterwards until cancel() or a new press.
 */
#include "SkiaBridge/canvas-tools/measure_tool.h"

#include <cmath>
#include <numbers>

#include "SkiaBridge/canvas-tools/tool_drawing_host.h"
#include "SkiaBridge/canvas-tools/tool_picking.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/canvas-tools/tool_points.h"

namespace skiabridge {

bool MeasureTool::pointerDown(const ToolPointer& pointer) {
  if (!canvas_.view.sceneShown()) return false;
  active_ = shown_ = true;
  start_ = pointer.world;
  // The result is not checked, so start_ holds the pointer position beforehand for a press with no
  // anchor near.
  canvas_.picking.measureSnap(pointer.world, &start_);
  end_ = start_;
  canvas_.view.renderNow();
  return true;
}

WexoPoint MeasureTool::endFor(const ToolPointer& pointer) const {
  // An anchor wins over the 45 degree steps.
  if (WexoPoint snapped; canvas_.picking.measureSnap(pointer.world, &snapped)) return snapped;
  return pointer.shift ? constrained_to_45(start_, pointer.world) : pointer.world;
}

void MeasureTool::pointerDragged(const ToolPointer& pointer) {
  if (!active_) return;
  end_ = endFor(pointer);
  canvas_.view.renderNow();
}

void MeasureTool::pointerUp(const ToolPointer& pointer) {
  if (!active_) return;
  active_ = false;
  // Worked out again, so the reported end is the release position with its own snap and Shift
  // state.
  end_ = endFor(pointer);
  // From (0, 0) to (3, -4) the length is 5 and the angle atan2(4, 3), about 53.13 degrees.
  const double dx = end_.x - start_.x, dy = end_.y - start_.y;
  // World y grows downwards: an angle up the screen is positive.
  canvas_.drawing.measured(start_, end_, std::hypot(dx, dy), std::atan2(-dy, dx) * 180 / std::numbers::pi);
  canvas_.view.renderNow();
}

bool MeasureTool::cancel() {
  // Read from shown_, so clearing a finished measurement also returns true.
  const bool was = shown_;
  active_ = shown_ = false;
  return was;
}

void MeasureTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  if (!shown_) return;
  const double b = canvas_.view.backingScale();
  double x0 = start_.x, y0 = start_.y, x1 = end_.x, y1 = end_.y;
  cairo_matrix_transform_point(&camera, &x0, &y0);
  cairo_matrix_transform_point(&camera, &x1, &y1);
  const double dash[2] = {4 * b, 4 * b};
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, b);
  // The cycle of 8 is one dash period, 4 on and 4 off, which keeps the march seamless.
  cairo_set_dash(cr, dash, 2, canvas_.view.antsPhaseForCycle(8));
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  // The line is drawn without smoothing, but the round end dots need it.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  for (const double* p : {&x0, &x1}) {
    const double x = *p, y = p == &x0 ? y0 : y1;
    cairo_arc(cr, x, y, 3 * b, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

}  // namespace skiabridge
