/*
 * Turns a press, its drags and the release into a stroke of world points, previews it over the
 * frame and hands it to the drawing host at the end. Eraser points come from the drags themselves;
 * spray points come from a repeating timer that samples the latest dragged position. Both modes
 * share the same stroke state, and the mode is asked of the canvas's current tool at each call
 * rather than stored. The overlay draws the brush ring only when the cursor does not show it.
 */
#include "SkiaBridge/canvas-tools/eraser_tool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "SkiaBridge/canvas-tools/brush_ring.h"
#include "SkiaBridge/canvas-tools/tool_drawing_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"

namespace skiabridge {

namespace {

WexoPoint to_device(const cairo_matrix_t& camera, WexoPoint world) {
  double x = world.x, y = world.y;
  cairo_matrix_transform_point(&camera, &x, &y);
  return {x, y};
}

// Device pixels per world unit of the camera (no rotation in it).
double camera_scale(const cairo_matrix_t& camera) { return std::hypot(camera.xx, camera.yx); }

}  // namespace

bool EraserTool::spraying() const { return canvas_.view.currentTool() == "spray"; }

double EraserTool::diameter() const {
  const bool spray = spraying();
  return brush_diameter(spray ? "spray" : "eraser", canvas_.drawing.brushWidth(spray));
}

double EraserTool::ringCursorPoints() const {
  return brush_ring_cursor_points(diameter(), canvas_.view.viewPointsPerUnit(), canvas_.view.backingScale());
}

std::string_view EraserTool::cursor() const {
  const double ring = ringCursorPoints();
  if (ring <= 0) return "crosshair";
  // The returned view points into this member, so it holds only until a later call changes the
  // name.
  cursorName_ = brush_ring_cursor_name(ring);
  return cursorName_;
}

bool EraserTool::pointerDown(const ToolPointer& pointer) {
  if (!canvas_.view.sceneShown()) return false;
  stroking_ = true;
  // The press point is recorded at once, so a spray click shorter than one timer tick still leaves
  // a dab.
  stroke_.assign(1, pointer.world);
  sprayAt_ = pointer.world;
  if (spraying()) {
    // The interval is cut to whole milliseconds: 1000 / 18 gives 55.
    emitter_ = platform::Timer::repeating(std::chrono::milliseconds(static_cast<int>(1000 / kSprayRate)), [this] { emit(); });
  }
  hover(pointer);
  canvas_.view.setNeedsRender();
  return true;
}

void EraserTool::emit() {
  // The timer stops itself at the first tick after the stroke ends, the tool switches to the
  // eraser or the canvas leaves its host.
  if (!stroking_ || !spraying() || !canvas_.view.attachedToHost()) {
    emitter_.cancel();
    return;
  }
  stroke_.push_back(sprayAt_);
  canvas_.view.setNeedsRender();
}

void EraserTool::pointerDragged(const ToolPointer& pointer) {
  if (!stroking_) return;
  // The spray's points come from the emitter, spaced in time.
  if (spraying()) {
    sprayAt_ = pointer.world;
  } else {
    stroke_.push_back(pointer.world);
    canvas_.view.setNeedsRender();
  }
  hover(pointer);
}

void EraserTool::pointerUp(const ToolPointer& pointer) {
  if (!stroking_) return;
  stroking_ = false;
  emitter_.cancel();
  const bool spray = spraying();
  // A click without movement adds nothing here, so an eraser stroke stays at one point and is
  // dropped below.
  if (!spray && !(stroke_.back() == pointer.world)) stroke_.push_back(pointer.world);
  std::vector<WexoPoint> points;
  // Swapping empties stroke_ before the host is called, so no stroke is in progress while it runs.
  points.swap(stroke_);
  canvas_.view.markFullRedraw();
  canvas_.view.setNeedsRender();
  // An eraser stroke needs a length; one spray point is a dab.
  if (points.size() >= (spray ? 1u : 2u)) canvas_.drawing.brushStroke(points);
}

void EraserTool::hover(const ToolPointer& pointer) {
  ringView_ = pointer.view;
  ringShown_ = true;
  canvas_.view.presentFromCache();
}

void EraserTool::pointerExited() {
  if (!ringShown_) return;
  ringShown_ = false;
  canvas_.view.presentFromCache();
}

// Drops the stroke without handing it to the host; true when a ring or stroke was showing.
bool EraserTool::cancel() {
  stroking_ = false;
  emitter_.cancel();
  const bool drew = !stroke_.empty();
  stroke_.clear();
  if (!ringShown_ && !drew) return false;
  ringShown_ = false;
  return true;
}

void EraserTool::drawSprayDots(cairo_t* cr, const cairo_matrix_t& camera) const {
  const double k = canvas_.view.backingScale() > 0 ? canvas_.view.backingScale() : 1;
  const double width = checked_brush_width(canvas_.drawing.brushWidth(true));
  const double scatter = k * (width > 0 ? width / 2 : 5);
  const double dot = std::max(1.25 * k, 0.75);
  // Thins long strokes to fewer than 800 clusters per redraw: 799 points are all drawn, 1000 give
  // a step of 2 and 500 clusters.
  const std::size_t step = std::max<std::size_t>(1, stroke_.size() / 400);
  cairo_set_source_rgba(cr, 79 / 255.0, 128 / 255.0, 1.0, 160 / 255.0);
  for (std::size_t i = 0; i < stroke_.size(); i += step) {
    const WexoPoint at = to_device(camera, stroke_[i]);
    // The same scatter at every redraw: a hash of the point's index.
    std::uint32_t x = static_cast<std::uint32_t>(i * 2654435761u) ^ 2654435769u;
    for (int n = 0; n < 8; ++n) {
      x = 1664525u * x + 1013904223u;
      const double angle = (x >> 8) * 0x1p-24 * 2 * M_PI;
      x = 1664525u * x + 1013904223u;
      // The square root spreads dots evenly over the disc's area: a fraction of 0.25 lands at half
      // the radius.
      const double distance = scatter * std::sqrt((x >> 8) * 0x1p-24);
      cairo_new_sub_path(cr);
      cairo_arc(cr, at.x + distance * std::cos(angle), at.y + distance * std::sin(angle), dot, 0, 2 * M_PI);
    }
  }
  // One fill for all dots, so overlapping ones do not add up their alpha.
  cairo_fill(cr);
}

void EraserTool::drawEraserSwath(cairo_t* cr, const cairo_matrix_t& camera) const {
  const double k = canvas_.view.backingScale() > 0 ? canvas_.view.backingScale() : 1;
  const double swath = diameter() * camera_scale(camera);
  const auto polyline = [&] {
    cairo_new_path(cr);
    for (const WexoPoint& p : stroke_) {
      const WexoPoint d = to_device(camera, p);
      cairo_line_to(cr, d.x, d.y);
    }
  };
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // A dark rim outside the swath: the wider stroke with the swath cut out.
  cairo_push_group(cr);
  // cairo_stroke consumes the path, so it is rebuilt before each stroke.
  polyline();
  cairo_set_line_width(cr, swath + 2 * k);
  cairo_set_source_rgba(cr, 0, 0, 0, 110 / 255.0);
  cairo_stroke(cr);
  polyline();
  cairo_set_line_width(cr, swath);
  // Clears only inside the group, not the frame below; popping the group also restores the
  // previous operator. With k = 2 and a swath of 20, the stroke of 24 leaves a rim of 2 on each
  // side.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_stroke(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  polyline();
  cairo_set_line_width(cr, swath);
  cairo_set_source_rgba(cr, 1, 1, 1, 140 / 255.0);
  cairo_stroke(cr);
}

void EraserTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  const bool spray = spraying();
  cairo_save(cr);
  // Points are mapped to device pixels by `camera`, so the context's own matrix must not move them
  // again.
  cairo_identity_matrix(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  if (stroking_ && stroke_.size() >= (spray ? 1u : 2u)) {
    if (spray) {
      drawSprayDots(cr, camera);
    } else {
      drawEraserSwath(cr, camera);
    }
  }
  if (ringCursorPoints() <= 0) {
    const double k = canvas_.view.backingScale() > 0 ? canvas_.view.backingScale() : 1;
    WexoPoint centre;
    bool shown = true;
    if (stroking_ && !stroke_.empty()) {
      // While stroking, the ring sits on a world point and so stays with the stroke if the camera
      // moves.
      centre = to_device(camera, spray ? sprayAt_ : stroke_.back());
    } else if (ringShown_) {
      centre = {ringView_.x * k, ringView_.y * k};
    } else {
      shown = false;
    }
    if (shown) draw_brush_ring(cr, centre, diameter() * camera_scale(camera) / 2, k);
  }
  cairo_restore(cr);
}

}  // namespace skiabridge
