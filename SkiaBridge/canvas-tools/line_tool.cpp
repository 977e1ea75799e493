/*
 * Draws a straight line by two clicks or by one drag, both ending in click(). The first call arms
 * the tool and fixes first_, dragging and hovering move cur_ for the overlay, and the next call
 * creates the line and disarms. armed_ tells the two calls apart, and moved_ decides whether a
 * release counts as the second one.
 */
#include "SkiaBridge/canvas-tools/line_tool.h"

#include <cmath>
#include <string>

#include "SkiaBridge/canvas-tools/live_info_box.h"
#include "SkiaBridge/canvas-tools/tool_drawing_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/canvas-tools/tool_points.h"
#include "SkiaBridge/canvas-tools/canvas_debug_log.h"
#include "platform/numbers.h"

namespace skiabridge {

bool LineTool::pointerDown(const ToolPointer& pointer) {
  downView_ = pointer.view;
  click(pointer.world, pointer.shift, pointer.alt);
  return true;
}

void LineTool::pointerDragged(const ToolPointer& pointer) {
  if (!armed_) return;
  WexoPoint end = canvas_.view.gridSnap(pointer.world);
  if (pointer.shift) end = constrained_to_45(first_, end);
  cur_ = end;
  // Either axis alone is enough: (3, 0) counts and (2, 2) does not. Once set, moved_ stays set
  // even if the pointer comes back.
  if (std::fabs(pointer.view.x - downView_.x) >= 3 || std::fabs(pointer.view.y - downView_.y) >= 3) moved_ = true;
  svgscene::Rect box;
  box.add_point(first_.x, first_.y);
  box.add_point(cur_.x, cur_.y);
  canvas_.view.liveInfo().publish(box, 0, false);
  canvas_.view.presentFromCache();
}

void LineTool::pointerUp(const ToolPointer& pointer) {
  // Without a real drag the line stays armed after the release, waiting for the next press.
  if (armed_ && moved_) {
    canvas_.view.liveInfo().end();
    click(pointer.world, pointer.shift, pointer.alt);
  }
}

void LineTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  if (!armed_) return;
  double x0 = first_.x, y0 = first_.y, x1 = cur_.x, y1 = cur_.y;
  cairo_matrix_transform_point(&camera, &x0, &y0);
  cairo_matrix_transform_point(&camera, &x1, &y1);
  cairo_save(cr);
  cairo_set_line_width(cr, canvas_.view.backingScale());
  cairo_set_source_rgb(cr, 79 / 255.0, 128 / 255.0, 1.0);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void LineTool::hover(const ToolPointer& pointer) {
  if (!canvas_.view.sceneShown() || !armed_) return;
  cur_ = canvas_.view.gridSnap(pointer.world);
  canvas_.view.presentFromCache();
}

bool LineTool::cancel() {
  if (!armed_) return false;
  armed_ = moved_ = false;
  canvas_.view.liveInfo().end();
  return true;
}

void LineTool::click(WexoPoint world, bool shift, bool alt) {
  if (!armed_) {
    armed_ = true;
    first_ = cur_ = world;
    moved_ = false;
    canvas_.view.renderNow();
    return;
  }
  WexoPoint end = canvas_.view.gridSnap(world);
  if (shift) end = constrained_to_45(first_, end);
  WexoPoint start = first_;
  // Mirrors the end through the first click: first (10, 10) and end (14, 12) give start (6, 8).
  if (alt) start = {2 * first_.x - end.x, 2 * first_.y - end.y};
  // A line without length is not made, and the tool stays armed for another try.
  if (std::fabs(end.x - start.x) < 1e-4 && std::fabs(end.y - start.y) < 1e-4) {
    canvas_.view.renderNow();
    return;
  }
  // Disarmed before the render below, so the overlay no longer draws its preview over the finished
  // line.
  armed_ = false;
  moved_ = false;
  wexo_skiaproto_log("[SkiaProto][create] line (" + platform::format_fixed(start.x, 2) + "," +
                     platform::format_fixed(start.y, 2) + ")-(" + platform::format_fixed(end.x, 2) + "," +
                     platform::format_fixed(end.y, 2) + ")");
  canvas_.drawing.createLine(start, end);
  canvas_.view.markFullRedraw();
  canvas_.view.renderNow();
}

}  // namespace skiabridge
