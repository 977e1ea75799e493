/*
 * Builds a vector path from presses and drags, holding the anchors in world units until the path
 * ends. While active_ is set, pointerDown adds an anchor, starts closing or finishes the path;
 * pointerDragged then shapes the newest anchor's handles, or the first anchor's while closing_ is
 * set, and pointerUp ends the drag. Closing, finishing and cancelling meet in finish, which turns
 * the anchors into path data and resets the state. Presses that edit an existing path belong to
 * edit_, which gets the drag and release for as long as it reports itself pressed.
 */
#include "SkiaBridge/canvas-tools/pen_tool.h"

#include <cmath>
#include <string>

#include "SkiaBridge/canvas-tools/tool_drawing_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/canvas-tools/tool_points.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_commands.h"

namespace skiabridge {

namespace {

// Handles and closing drags start after this many view points.
constexpr double kDragStart = 3;

// Reflects p through the anchor: anchor (10, 10) and p (13, 14) give (7, 6).
WexoPoint mirrored(WexoPoint anchor, WexoPoint p) { return {2 * anchor.x - p.x, 2 * anchor.y - p.y}; }

// The segment from a to b: a cubic when either side has a handle.
bool curved(const PenAnchor& a, const PenAnchor& b) { return a.hasOut || b.hasIn; }

// Appends to the current cairo path, whose current point must already be at a.
void path_segment(cairo_t* cr, const PenAnchor& a, const PenAnchor& b) {
  if (!curved(a, b)) {
    cairo_line_to(cr, b.point.x, b.point.y);
    return;
  }
  // A side without a handle uses its own anchor as control point, so one handle is enough to make
  // the segment a cubic.
  const WexoPoint c1 = a.hasOut ? a.out : a.point;
  const WexoPoint c2 = b.hasIn ? b.in : b.point;
  cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, b.point.x, b.point.y);
}

}  // namespace

// Callers multiply and divide by this value, so a zero or negative scale from the view must not
// get through.
double PenTool::zoom() const {
  const double z = canvas_.view.viewPointsPerUnit();
  return z > 0 ? z : 1;
}

// At zoom 2 this is 3 world units and at zoom 0.5 it is 12, so the target keeps its size on
// screen.
double PenTool::tolerance() const { return 6 / zoom(); }

// Repeats the closing test of pointerDown, with the same snapped point and square tolerance.
// Change both together, or the cursor will promise a close that the press does not make.
bool PenTool::wouldCloseAt(const ToolPointer& pointer) const {
  if (!canvas_.view.sceneShown() || !active_ || anchors_.size() < 2) return false;
  const WexoPoint p = canvas_.view.gridSnap(pointer.world);
  const double tol = tolerance();
  return std::fabs(p.x - anchors_.front().point.x) <= tol && std::fabs(p.y - anchors_.front().point.y) <= tol;
}

bool PenTool::pointerDown(const ToolPointer& pointer) {
  // Handles are tried before anchors, and the conversion is skipped once a handle has taken the
  // press.
  if (!active_ && pointer.alt && (edit_.handlePress(pointer) || edit_.convertPress(pointer))) return true;
  // A new path ends the editing of the last one.
  if (!active_) edit_.leave(false);
  WexoPoint p = canvas_.view.gridSnap(pointer.world);
  const double tol = tolerance();
  auto near = [&](WexoPoint a) { return std::fabs(p.x - a.x) <= tol && std::fabs(p.y - a.y) <= tol; };
  if (active_ && !anchors_.empty()) {
    // The first anchor is tested before the last and before the rest. The path stays open until
    // pointerUp, so that a drag can still pull the first anchor's handles.
    if (anchors_.size() >= 2 && near(anchors_.front().point)) {
      closing_ = true;
      closingDragged_ = dragging_ = handleStarted_ = hasCur_ = false;
      downContent_ = anchors_.front().point;
      canvas_.view.setNeedsRender();
      return true;
    }
    // With only two anchors a press on the last one does not finish; it falls through to the loop
    // below and is swallowed.
    if (anchors_.size() >= 3 && near(anchors_.back().point)) {
      finish(false, true);
      return true;
    }
    // A press on an existing anchor is consumed without adding a second one on top of it. Clearing
    // dragging_ keeps the drag that follows from reshaping the last anchor.
    for (const PenAnchor& anchor : anchors_) {
      if (near(anchor.point)) {
        dragging_ = handleStarted_ = hasCur_ = false;
        canvas_.view.setNeedsRender();
        return true;
      }
    }
    // Shift is applied after the anchor tests, so those compare the snapped pointer and not the
    // constrained point.
    if (pointer.shift) p = constrained_to_45(anchors_.back().point, p);
  }
  active_ = true;
  anchors_.push_back({p});
  dragging_ = true;
  handleStarted_ = false;
  // The drag threshold is measured from the anchor as placed, after snapping and Shift.
  downContent_ = cur_ = p;
  hasCur_ = false;
  canvas_.view.renderNow();
  return true;
}

void PenTool::pointerDragged(const ToolPointer& pointer) {
  if (edit_.pressed()) {
    edit_.pointerDragged(pointer);
    return;
  }
  if (!active_ || anchors_.empty()) return;
  const WexoPoint p = pointer.world;
  if (closing_) {
    PenAnchor& first = anchors_.front();
    if (!closingDragged_) {
      // The world distance times the zoom gives view points: at zoom 2 the drag starts after 1.5
      // world units. Once passed, the flag stays set, so coming back near the anchor does not
      // freeze the handle.
      if (std::hypot(p.x - first.point.x, p.y - first.point.y) * zoom() < kDragStart) return;
      closingDragged_ = true;
    }
    const WexoPoint q = pointer.shift ? constrained_to_45(first.point, p) : p;
    // A first anchor that leads into a curve keeps its outgoing side smooth.
    if (first.hasOut || (anchors_.size() >= 2 && anchors_[1].hasIn)) {
      first.hasOut = true;
      first.out = q;
    }
    // The incoming handle lies opposite the pointer and shapes the closing segment, which ends at
    // this anchor.
    first.hasIn = true;
    first.in = mirrored(first.point, q);
    cur_ = q;
    hasCur_ = true;
    canvas_.view.setNeedsRender();
    return;
  }
  if (!dragging_) return;
  if (!handleStarted_) {
    if (std::hypot(p.x - downContent_.x, p.y - downContent_.y) * zoom() < kDragStart) return;
    handleStarted_ = true;
  }
  PenAnchor& last = anchors_.back();
  last.hasOut = true;
  last.out = p;
  // With Alt held the incoming handle is left as it is: where the last drag event put it, or
  // absent if Alt was down from the start.
  if (!pointer.alt) {
    last.hasIn = true;
    last.in = mirrored(last.point, p);
  }
  canvas_.view.setNeedsRender();
}

void PenTool::pointerUp(const ToolPointer& pointer) {
  if (edit_.pressed()) {
    edit_.pointerUp(pointer);
    return;
  }
  // The closing press only marked the path; the release completes it, with or without a drag in
  // between.
  if (closing_) {
    closing_ = closingDragged_ = false;
    finish(true, true);
    return;
  }
  dragging_ = handleStarted_ = false;
}

void PenTool::hover(const ToolPointer& pointer) {
  if (!canvas_.view.sceneShown() || !active_) return;
  // Shift is read by the press; hover follows the pointer as it is.
  cur_ = canvas_.view.gridSnap(pointer.world);
  hasCur_ = true;
  canvas_.view.presentFromCache();
}

bool PenTool::cancel() {
  if (active_) finish(false, false);
  return edit_.leave(true);
}

void PenTool::finishKey() {
  if (active_) {
    finish(false, false);
  } else {
    edit_.leave(true);
  }
}

// Returning true claims the command. That holds for redo as well, which is consumed without effect
// while a path is open.
bool PenTool::consumeUndo(bool redo) {
  if (!active_ || anchors_.empty()) return false;
  if (redo) return true;
  anchors_.pop_back();
  // The removed anchor may be the one being dragged. Without this reset, further drag events would
  // reshape the anchor before it.
  dragging_ = handleStarted_ = closing_ = closingDragged_ = false;
  if (anchors_.empty()) active_ = hasCur_ = false;
  canvas_.view.markFullRedraw();
  canvas_.view.setNeedsRender();
  return true;
}

// End points are cut toward zero to whole view points, while control points keep their full value.
// At zoom 2, 10.7 becomes trunc(21.4) / 2 = 10.5, and -10.7 becomes -10.5.
std::optional<std::string> PenTool::serialize(bool closed) const {
  if (anchors_.size() < 2) return std::nullopt;
  const double q = zoom();
  const auto end = [q](double v) { return svgscene::format_number(std::trunc(v * q) / q); };
  const auto num = [](double v) { return svgscene::format_number(v); };
  const auto segment = [&](const PenAnchor& a, const PenAnchor& b) {
    if (!curved(a, b)) return " L " + end(b.point.x) + " " + end(b.point.y);
    const WexoPoint c1 = a.hasOut ? a.out : a.point;
    const WexoPoint c2 = b.hasIn ? b.in : b.point;
    return " C " + num(c1.x) + " " + num(c1.y) + " " + num(c2.x) + " " + num(c2.y) + " " + end(b.point.x) + " " +
           end(b.point.y);
  };
  std::string d = "M " + end(anchors_.front().point.x) + " " + end(anchors_.front().point.y);
  for (std::size_t i = 1; i < anchors_.size(); ++i) d += segment(anchors_[i - 1], anchors_[i]);
  // The segment back to the first anchor is written out before Z, because Z alone would draw a
  // straight line and lose any handles. It ends exactly on the M point, since both go through the
  // same rounding.
  if (closed) d += segment(anchors_.back(), anchors_.front()) + " Z";
  std::string normal = svgscene::normalize_path_data(d);
  if (normal.empty()) return std::nullopt;
  return normal;
}

// The anchors are serialized before they are cleared, and the state is reset before createPath, so
// anything that call sets off finds no open path here. Fewer than two anchors give no data, and
// the path is dropped.
void PenTool::finish(bool closed, bool select) {
  const std::optional<std::string> d = serialize(closed);
  anchors_.clear();
  active_ = dragging_ = handleStarted_ = hasCur_ = closing_ = closingDragged_ = false;
  canvas_.view.markFullRedraw();
  if (d) canvas_.drawing.createPath(*d, select);
  canvas_.view.setNeedsRender();
}

void PenTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  edit_.drawOverlay(cr);
  if (!active_ || anchors_.empty()) return;
  const double scale = canvas_.view.backingScale() > 0 ? canvas_.view.backingScale() : 1;
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_source_rgb(cr, 79 / 255.0, 128 / 255.0, 1.0);
  cairo_set_line_width(cr, scale);
  // Paths are built in world units and stroked in device pixels.
  const auto stroke_world = [&] {
    // Cairo transforms points as they are added to a path, so switching to the identity matrix
    // here moves nothing and only makes the line width count in device pixels.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_stroke(cr);
    cairo_restore(cr);
  };
  cairo_set_matrix(cr, &camera);
  cairo_new_path(cr);
  cairo_move_to(cr, anchors_.front().point.x, anchors_.front().point.y);
  for (std::size_t i = 1; i < anchors_.size(); ++i) path_segment(cr, anchors_[i - 1], anchors_[i]);
  if (closing_ && anchors_.size() >= 2) path_segment(cr, anchors_.back(), anchors_.front());
  stroke_world();
  if (hasCur_ && !dragging_ && !closing_) {
    const PenAnchor& last = anchors_.back();
    cairo_move_to(cr, last.point.x, last.point.y);
    if (last.hasOut) {
      // The next anchor has no incoming handle yet, so the second control point sits on the end
      // point, as in path_segment.
      cairo_curve_to(cr, last.out.x, last.out.y, cur_.x, cur_.y, cur_.x, cur_.y);
    } else {
      cairo_line_to(cr, cur_.x, cur_.y);
    }
    stroke_world();
  }
  // From here on points go through the camera by hand, so handles and anchor squares keep their
  // size at any zoom.
  cairo_identity_matrix(cr);
  const auto device = [&camera](WexoPoint p) {
    double x = p.x, y = p.y;
    cairo_matrix_transform_point(&camera, &x, &y);
    return WexoPoint{x, y};
  };
  const PenAnchor* held = nullptr;
  // While the button is down on the first anchor, its handles stay hidden until the drag passes
  // the threshold.
  if (closing_ && (closingDragged_ || !canvas_.view.leftButtonDown())) {
    held = &anchors_.front();
  } else if (dragging_ && handleStarted_) {
    held = &anchors_.back();
  }
  if (held) {
    const WexoPoint a = device(held->point);
    for (const auto& [has, handle] : {std::pair{held->hasIn, held->in}, std::pair{held->hasOut, held->out}}) {
      if (!has) continue;
      const WexoPoint h = device(handle);
      cairo_move_to(cr, a.x, a.y);
      cairo_line_to(cr, h.x, h.y);
      cairo_stroke(cr);
      cairo_arc(cr, h.x, h.y, 2.5 * scale, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  }
  const double half = 3 * scale;
  for (const PenAnchor& anchor : anchors_) {
    const WexoPoint a = device(anchor.point);
    cairo_rectangle(cr, a.x - half, a.y - half, 2 * half, 2 * half);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // The path is kept so that the same square can be outlined after the fill.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 79 / 255.0, 128 / 255.0, 1.0);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace skiabridge

namespace skiabridge {

std::string_view PenTool::cursorAt(const ToolPointer& pointer) const {
  if (wouldCloseAt(pointer)) return "pen-close";
  if (pointer.alt && active_) {
    const double tol = tolerance();
    for (const PenAnchor& a : anchors_) {
      const auto near = [&](WexoPoint h) {
        // Handles are placed from the raw pointer and may lie off the grid, so this test does not
        // snap.
        return std::fabs(pointer.world.x - h.x) <= tol && std::fabs(pointer.world.y - h.y) <= tol;
      };
      if ((a.hasIn && near(a.in)) || (a.hasOut && near(a.out))) return "edit-anchor";
    }
  }
  return {};
}

}  // namespace skiabridge
