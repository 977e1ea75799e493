/*
 * Finds the outline under the pointer, shows where it would be cut and cuts it on a press. Hover
 * and press ask the same picking call, limited to the ids in lock_ while any of those still exist.
 * Each press updates the lock first and then refreshes the hover, so the mark shown obeys the new
 * limit.
 */
#include "SkiaBridge/canvas-tools/scissor_tool.h"
#include "SkiaBridge/canvas-tools/tool_path_host.h"
#include "SkiaBridge/canvas-tools/tool_picking.h"
#include "SkiaBridge/canvas-tools/tool_view.h"

#include <algorithm>

namespace skiabridge {

bool ScissorTool::lockActive() const {
  // Pieces that left the scene (undone, deleted) no longer hold the lock.
  lock_.erase(std::remove_if(lock_.begin(), lock_.end(), [this](std::uint64_t id) { return !canvas_.picking.nodeExists(id); }),
              lock_.end());
  return !lock_.empty();
}

void ScissorTool::refreshHover(WexoPoint world) {
  hover_ = canvas_.picking.scissorTarget(world, lockActive() ? lock_ : std::vector<std::uint64_t>{});
}

void ScissorTool::hover(const ToolPointer& pointer) {
  if (!canvas_.view.sceneShown()) return;
  const bool was = hover_.found;
  refreshHover(pointer.world);
  // The view is also redrawn when a target was just lost, or its mark would stay on screen.
  if (was || hover_.found) canvas_.view.presentFromCache();
}

void ScissorTool::pointerExited() {
  if (!hover_.found) return;
  hover_ = {};
  canvas_.view.presentFromCache();
}

bool ScissorTool::pointerDown(const ToolPointer& pointer) {
  if (!canvas_.view.sceneShown()) return false;
  const ScissorTarget target =
      canvas_.picking.scissorTarget(pointer.world, lockActive() ? lock_ : std::vector<std::uint64_t>{});
  if (!target.found) {
    // A miss with a lock just releases it; the next press can then cut any outline.
    if (lockActive()) {
      lock_.clear();
      refreshHover(pointer.world);
      canvas_.view.presentFromCache();
    }
    return true;
  }
  // The cut may replace the hovered node, so the old target is dropped first.
  hover_ = {};
  std::vector<std::uint64_t> pieces;
  std::uint64_t second = 0;
  if (canvas_.paths.scissorCut(target, &pieces, &second)) {
    // One piece (a closed outline opened), or the second piece reported
    // first: the cut goes on on these pieces.
    if (!pieces.empty() && (second == 0 || second == pieces.front())) {
      // Pieces {7} with second 0, or {8, 7} with second 8, lock; {7, 8} with second 8 unlocks. A
      // failed cut leaves the lock as it was.
      lock_ = pieces;
    } else {
      lock_.clear();
    }
  }
  refreshHover(pointer.world);
  canvas_.view.renderNow();
  return true;
}

void ScissorTool::finishKey() {
  lock_.clear();
  hover_ = {};
  canvas_.view.presentFromCache();
}

bool ScissorTool::cancel() {
  const bool shown = hover_.found;
  lock_.clear();
  hover_ = {};
  return shown;
}

void ScissorTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  if (hover_.found && canvas_.picking.nodeExists(hover_.node)) canvas_.paths.drawScissorHover(cr, camera, hover_);
}

}  // namespace skiabridge
