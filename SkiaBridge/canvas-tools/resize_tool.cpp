/*
 * Turns a press on a cage grip into one scale of the selection. begin() records the press in
 * drag_, each pointer move adds the pointer, modifiers and grid, and resize_factors() turns the
 * whole record into scale_. The matrix, the commit, the ink box and the overlay all derive from
 * scale_, so what is shown and what is committed agree. Until the drag is live the overlay draws a
 * ghost; then the scene previews the gesture until end() drops it.
 */
#include "SkiaBridge/canvas-tools/resize_tool.h"

#include <cmath>

#include "SkiaBridge/canvas-tools/live_info_box.h"
#include "SkiaBridge/canvas-tools/tool_drawing_host.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"

namespace skiabridge {

namespace {

// The drag leaves the press this far (view points) before it counts as moved.
constexpr double kMoveDistance = 3;

bool unscaled(const ScaleAbout& s) { return std::abs(s.sx - 1) < 1e-9 && std::abs(s.sy - 1) < 1e-9; }

}  // namespace

void ResizeTool::begin(const ToolPointer& pointer, std::string dir) {
  dir_ = std::move(dir);
  drag_ = {};
  drag_.box = canvas_.selection.selectionBox();
  drag_.ink = canvas_.selection.selectionInkBox();
  drag_.down = pointer.world;
  drag_.rotated = canvas_.selection.selectionRotated();
  downView_ = pointer.view;
  scale_ = {};
  // pointerDown() starts the drag and the hold timer but takes no measurements, so the boxes and
  // press point must be recorded before it.
  pointerDown(pointer);
}

bool ResizeTool::pointerDown(const ToolPointer& pointer) {
  resizing_ = true;
  moved_ = false;
  // Without a pointer report the pointer is where it went down.
  hold_.start(pointer.view, [this] { holdTimeUp(hold_.down()); });
  return true;
}

void ResizeTool::holdTimeUp(WexoPoint pointer) {
  // The hold counts only while the press is still a motionless, held button in an attached view.
  hold_.timeUp(pointer, resizing_ && !moved_ && canvas_.view.leftButtonDown() && canvas_.view.attachedToHost());
}

bool ResizeTool::dragIsLive() const {
  return hold_.armed() || canvas_.selection.selectionIsAllImages() || canvas_.selection.selectionReflowsOnResize();
}

void ResizeTool::pointerDragged(const ToolPointer& pointer) {
  if (!resizing_) return;
  // Moves of 2 and 2 points give about 2.83 and do not count; 3 and 0 do. Once set, moved_ stays
  // set even if the pointer returns.
  if (!moved_ && std::hypot(pointer.view.x - downView_.x, pointer.view.y - downView_.y) >= kMoveDistance) {
    moved_ = true;
    // A hold that came before the move keeps the drag live.
    hold_.stopWaiting();
  }
  drag_.dir = dir_;
  drag_.pointer = pointer.world;
  drag_.shift = pointer.shift;
  drag_.alt = pointer.alt;
  drag_.grid = canvas_.view.snapConfig();
  drag_.scaleStrokes = canvas_.selection.scaleStrokes();
  const ScaleAbout next = resize_factors(drag_);
  // An invalid result leaves the last valid scale in place, and a release then commits that one.
  if (!next.valid) return;
  scale_ = next;
  canvas_.view.liveInfo().publish(inkBox(), 0, false);
  if (dragIsLive()) {
    const double now = canvas_.drawing.strokeSeconds();
    // The first preview is immediate, later ones wait a sixtieth of a second. A skipped one loses
    // nothing, as scale_ is already current for the release.
    if (!previewing_ || now - lastPreview_ >= 1.0 / 60) {
      previewing_ = true;
      lastPreview_ = now;
      canvas_.selection.previewTransform(gesture());
    }
    return;
  }
  canvas_.view.renderNow();
}

svgscene::Mat3 ResizeTool::matrix() const {
  return about(svgscene::Mat3::scale(scale_.sx, scale_.sy), scale_.anchor);
}

TransformCommit ResizeTool::gesture() const {
  TransformCommit commit;
  commit.world = matrix();
  commit.scale = true;
  commit.sx = scale_.sx;
  commit.sy = scale_.sy;
  commit.anchor = scale_.anchor;
  commit.label = "Scale";
  commit.kind = "scale";
  return commit;
}

svgscene::Rect ResizeTool::inkBox() const {
  // What the release leaves: strokes grow with the objects only when they scale.
  double f = 1;
  if (drag_.scaleStrokes && scale_.valid) {
    // Strokes grow by the geometric mean of the factors: 4 by 1 gives 2. The absolute value admits
    // mirrored scales, and a zero or non-finite mean keeps 1.
    const double r = std::sqrt(std::abs(scale_.sx * scale_.sy));
    if (r != 0 && std::isfinite(r)) f = r;
  }
  return gesture_ink_box(mapped_box(drag_.box, matrix()), drag_.box, drag_.ink, f);
}

void ResizeTool::pointerUp(const ToolPointer&) {
  // The commit must come before end(), which resets scale_. A drag back to the original size
  // commits nothing.
  if (resizing_ && scale_.valid && !unscaled(scale_)) canvas_.selection.commitTransform(gesture());
  end();
}

void ResizeTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  if (!resizing_ || !scale_.valid) return;
  if (!previewing_) canvas_.selection.drawSelectionGhost(cr, camera, matrix(), ghost_);
  svgscene::Point d{scale_.anchor.x, scale_.anchor.y};
  cairo_matrix_transform_point(&camera, &d.x, &d.y);
  draw_pivot_marker(cr, d, canvas_.view.backingScale());
}

void ResizeTool::end() {
  if (previewing_) canvas_.selection.dropTransformPreview();
  previewing_ = false;
  resizing_ = moved_ = false;
  ghost_.clear();
  scale_ = {};
  hold_.cancel();
  canvas_.view.liveInfo().end();
  canvas_.view.setNeedsRender();
}

bool ResizeTool::cancel() {
  if (resizing_) end();
  return false;
}

}  // namespace skiabridge
