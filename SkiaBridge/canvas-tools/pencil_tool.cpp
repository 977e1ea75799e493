/*
 * Feeds a press, drag and release into stroke_ and hands the finished points and times to the
 * drawing host.
 */
#include "SkiaBridge/canvas-tools/pencil_tool.h"

#include "SkiaBridge/canvas-tools/tool_drawing_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"

namespace skiabridge {

bool PencilTool::pointerDown(const ToolPointer& pointer) { return stroke_.begin(canvas_, pointer.world); }

void PencilTool::pointerDragged(const ToolPointer& pointer) { stroke_.extend(canvas_, pointer.world); }

void PencilTool::pointerUp(const ToolPointer&) {
  if (!stroke_.recording()) return;
  stroke_.stop();
  std::vector<WexoPoint> points;
  std::vector<double> times;
  // Swapping takes the recorded buffers without copying and leaves the stroke with empty ones.
  points.swap(stroke_.points());
  times.swap(stroke_.times());
  canvas_.view.markFullRedraw();
  canvas_.view.setNeedsRender();
  const double zoom = canvas_.view.viewPointsPerUnit();
  // A click without movement leaves fewer than two points and is dropped. The zoom passed on is
  // never zero or negative.
  if (points.size() >= 2) canvas_.drawing.pencilStroke(points, times, zoom > 0 ? zoom : 1);
}

bool PencilTool::cancel() { return stroke_.cancel(); }

void PencilTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  if (!stroke_.recording() || stroke_.points().size() < 2) return;
  const double k = canvas_.view.backingScale() > 0 ? canvas_.view.backingScale() : 1;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_new_path(cr);
  for (const WexoPoint& p : stroke_.points()) {
    double x = p.x, y = p.y;
    // Points are mapped by hand under the identity matrix, so the line width stays in device
    // pixels. The first cairo_line_to acts as a move, because the path is empty.
    cairo_matrix_transform_point(&camera, &x, &y);
    cairo_line_to(cr, x, y);
  }
  cairo_set_source_rgb(cr, 79 / 255.0, 128 / 255.0, 1.0);
  cairo_set_line_width(cr, k);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace skiabridge
