#include "SkiaBridge/canvas-tools/pencil_tool.h"

#include "SkiaBridge/canvas-tools/tool_drawing_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"

namespace skiabridge {

void PencilTool::record(WexoPoint world) {
  points_.push_back(world);
  times_.push_back(canvas_.drawing.strokeSeconds());
  canvas_.view.setNeedsRender();
}

bool PencilTool::pointerDown(const ToolPointer& pointer) {
  if (!canvas_.view.sceneShown()) return false;
  recording_ = true;
  points_.clear();
  times_.clear();
  record(pointer.world);
  return true;
}

void PencilTool::pointerDragged(const ToolPointer& pointer) {
  if (recording_) record(pointer.world);
}

void PencilTool::pointerUp(const ToolPointer&) {
  if (!recording_) return;
  recording_ = false;
  std::vector<WexoPoint> points;
  std::vector<double> times;
  points.swap(points_);
  times.swap(times_);
  canvas_.view.markFullRedraw();
  canvas_.view.setNeedsRender();
  const double zoom = canvas_.view.viewPointsPerUnit();
  if (points.size() >= 2) canvas_.drawing.pencilStroke(points, times, zoom > 0 ? zoom : 1);
}

bool PencilTool::cancel() {
  const bool drew = recording_ && points_.size() >= 2;
  recording_ = false;
  points_.clear();
  times_.clear();
  return drew;
}

void PencilTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  if (!recording_ || points_.size() < 2) return;
  const double k = canvas_.view.backingScale() > 0 ? canvas_.view.backingScale() : 1;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_new_path(cr);
  for (const WexoPoint& p : points_) {
    double x = p.x, y = p.y;
    cairo_matrix_transform_point(&camera, &x, &y);
    cairo_line_to(cr, x, y);
  }
  cairo_set_source_rgb(cr, 79 / 255.0, 128 / 255.0, 1.0);
  cairo_set_line_width(cr, k);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace skiabridge
