/*
 * Runs the press, drag and release that create one shape. The press is stored in world and view
 * units, each drag recomputes the whole geometry from that fixed press point, and the release
 * passes the result to the drawing host or opens the dialog when no drag began. creating_ gates
 * the steps after the press, so a drag or release without an accepted press does nothing. The
 * overlay previews the same drag_ that the release commits.
 */
#include "SkiaBridge/canvas-tools/shape_tool.h"

#include <cmath>

#include "SkiaBridge/canvas-tools/live_info_box.h"
#include "SkiaBridge/canvas-tools/tool_drawing_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/canvas-tools/canvas_debug_log.h"
#include "platform/numbers.h"

namespace skiabridge {

namespace {

std::string two(double v) { return platform::format_fixed(v, 2); }

}  // namespace

bool ShapeTool::pointerDown(const ToolPointer& pointer) {
  if (!canvas_.view.sceneShown()) return false;
  creating_ = true;
  moved_ = false;
  start_ = pointer.world;
  downView_ = pointer.view;
  drag_ = {};
  drag_.box.add_point(pointer.world.x, pointer.world.y);
  return true;
}

void ShapeTool::pointerDragged(const ToolPointer& pointer) {
  if (!creating_) return;
  // The threshold is in view units, so zoom does not change it. Once moved_ is set the test is
  // skipped, and a pointer that returns to the press point still counts as dragging.
  if (!moved_ && std::fabs(pointer.view.x - downView_.x) < 3 && std::fabs(pointer.view.y - downView_.y) < 3) return;
  moved_ = true;
  drag_ = shape_drag_geometry(kind_, start_, pointer.world, pointer.shift, pointer.alt, canvas_.view.snapConfig());
  canvas_.view.liveInfo().publish(drag_.box, 0, false);
  canvas_.view.presentFromCache();
}

void ShapeTool::pointerUp(const ToolPointer&) {
  if (!creating_) return;
  creating_ = false;
  const svgscene::Rect box = drag_.box;
  // A drag that collapses creates nothing and opens no dialog: with a grid step of 10, a rectangle
  // pulled 4 units wide snaps to width 0 and fails the size test below.
  if (moved_ && !box.empty()) {
    if (polygonal() && drag_.radius > 0) {
      wexo_skiaproto_log("[SkiaProto][create] " + kind_ + " cx=" + two(start_.x) + " cy=" + two(start_.y) +
                         " r=" + two(drag_.radius) + " rot=" + platform::format_fixed(drag_.rotation, 4));
      canvas_.drawing.createPolygon(kind_, start_, drag_.radius, drag_.rotation);
    } else if (!polygonal() && box.x1 - box.x0 > 0 && box.y1 - box.y0 > 0) {
      wexo_skiaproto_log("[SkiaProto][create] " + kind_ + " x=" + two(box.x0) + " y=" + two(box.y0) +
                         " w=" + two(box.x1 - box.x0) + " h=" + two(box.y1 - box.y0));
      canvas_.drawing.createShape(kind_, box);
    }
  } else if (!moved_) {
    canvas_.drawing.shapeDialog(kind_, start_);
  }
  reset();
  canvas_.view.markFullRedraw();
  canvas_.view.renderNow();
}

// Leaves creating_ alone; both callers clear it before calling.
void ShapeTool::reset() {
  moved_ = false;
  drag_ = {};
  canvas_.view.liveInfo().end();
}

bool ShapeTool::cancel() {
  if (!creating_) return false;
  creating_ = false;
  reset();
  return true;
}

void ShapeTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  if (!creating_ || !moved_ || drag_.box.empty()) return;
  const double b = canvas_.view.backingScale();
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  // The overlay is drawn in device pixels, so a width of one backing scale is one view point at
  // any zoom.
  cairo_set_line_width(cr, b);
  cairo_set_source_rgb(cr, 79 / 255.0, 128 / 255.0, 1.0);
  const svgscene::Rect& box = drag_.box;
  if (polygonal()) {
    bool first = true;
    // The corners are copied by value because the transform overwrites them in place.
    for (WexoPoint p : shape_outline(kind_, start_, drag_.radius, drag_.rotation)) {
      cairo_matrix_transform_point(&camera, &p.x, &p.y);
      if (first) cairo_move_to(cr, p.x, p.y);
      else cairo_line_to(cr, p.x, p.y);
      first = false;
    }
    cairo_close_path(cr);
  } else {
    double x0 = box.x0, y0 = box.y0, x1 = box.x1, y1 = box.y1;
    cairo_matrix_transform_point(&camera, &x0, &y0);
    cairo_matrix_transform_point(&camera, &x1, &y1);
    // The camera may flip an axis, so the corners are put in order again after the transform.
    const double left = std::fmin(x0, x1), top = std::fmin(y0, y1);
    const double w = std::fabs(x1 - x0), h = std::fabs(y1 - y0);
    if (kind_ == "ellipse") {
      // A zero scale would make cairo's matrix singular and put the context into an error state.
      if (w > 0 && h > 0) {
        cairo_save(cr);
        cairo_translate(cr, left + w / 2, top + h / 2);
        cairo_scale(cr, w / 2, h / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // Restoring before the stroke keeps the pen from being stretched with the unit circle. The
        // path itself is not part of the saved state, so it survives.
        cairo_restore(cr);
      }
    } else if (kind_ == "roundedrect") {
      // The radius is 10 world units on screen, capped at half the shorter side: at zoom 2 a box
      // of 100 by 30 pixels gets 15, not 20.
      const double r = std::fmin(10 * std::fabs(camera.xx), std::fmin(w, h) / 2);
      // Without a new sub-path, cairo would join any current point to the first arc. The straight
      // sides come from the lines cairo adds between arcs.
      cairo_new_sub_path(cr);
      cairo_arc(cr, left + w - r, top + r, r, -M_PI / 2, 0);
      cairo_arc(cr, left + w - r, top + h - r, r, 0, M_PI / 2);
      cairo_arc(cr, left + r, top + h - r, r, M_PI / 2, M_PI);
      cairo_arc(cr, left + r, top + r, r, M_PI, 3 * M_PI / 2);
      cairo_close_path(cr);
    } else {
      cairo_rectangle(cr, left, top, w, h);
    }
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace skiabridge
