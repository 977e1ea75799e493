/*
 * Turns the selection about the centre of the box it had at the press. begin() fixes that box,
 * each move derives angle_ from it and the pointer, and the ghost, info box and commit all use the
 * matrix built from the two. The selection itself changes at the release, through one commit,
 * after which end() clears the drag.
 */
#include "SkiaBridge/canvas-tools/rotate_tool.h"

#include <cmath>

#include "SkiaBridge/canvas-tools/live_info_box.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/canvas-tools/transform_gesture.h"

namespace skiabridge {

void RotateTool::begin(const ToolPointer&, std::string dir) {
  dir_ = std::move(dir);
  box_ = canvas_.selection.selectionBox();
  angle_ = 0;
  // An empty box gives nothing to turn, so the drag does not start and later moves and the release
  // change nothing.
  rotating_ = !box_.empty();
}

WexoPoint RotateTool::centre() const { return {(box_.x0 + box_.x1) / 2, (box_.y0 + box_.y1) / 2}; }

svgscene::Mat3 RotateTool::matrix() const {
  const WexoPoint c = centre();
  return svgscene::Mat3::rotate_about(angle_, c.x, c.y);
}

void RotateTool::pointerDragged(const ToolPointer& pointer) {
  if (!rotating_) return;
  // The angle is measured afresh from the press box on each move, so rounding does not build up
  // over a long drag.
  angle_ = cage_rotate_angle(box_, dir_, pointer.world, pointer.shift);
  canvas_.view.liveInfo().publish(mapped_box(box_, matrix()), angle_, true);
  canvas_.view.renderNow();
}

void RotateTool::pointerUp(const ToolPointer&) {
  // A drag that comes back to its starting angle leaves no commit behind.
  if (rotating_ && std::abs(angle_) >= 1e-9) {
    TransformCommit commit;
    commit.world = matrix();
    commit.rotate = true;
    commit.angle = angle_;
    commit.anchor = centre();
    commit.label = "Transform";
    commit.kind = "rotate";
    canvas_.selection.commitTransform(commit);
  }
  end();
}

void RotateTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  if (!rotating_) return;
  canvas_.selection.drawSelectionGhost(cr, camera, matrix(), ghost_);
  const WexoPoint c = centre();
  svgscene::Point d{c.x, c.y};
  cairo_matrix_transform_point(&camera, &d.x, &d.y);
  draw_pivot_marker(cr, d, canvas_.view.backingScale());
}

void RotateTool::end() {
  if (rotating_) canvas_.view.liveInfo().end();
  rotating_ = false;
  angle_ = 0;
  ghost_.clear();
  canvas_.view.setNeedsRender();
}

bool RotateTool::cancel() {
  if (rotating_) end();
  return false;
}

}  // namespace skiabridge
