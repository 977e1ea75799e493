#include "SkiaBridge/canvas-tools/scissor_tool.h"

#include <algorithm>

namespace skiabridge {

bool ScissorTool::lockActive() const {
  // Pieces that left the scene (undone, deleted) no longer hold the lock.
  lock_.erase(std::remove_if(lock_.begin(), lock_.end(), [this](std::uint64_t id) { return !canvas_.nodeExists(id); }),
              lock_.end());
  return !lock_.empty();
}

void ScissorTool::refreshHover(WexoPoint world) {
  hover_ = canvas_.scissorTarget(world, lockActive() ? lock_ : std::vector<std::uint64_t>{});
}

void ScissorTool::hover(const ToolPointer& pointer) {
  if (!canvas_.sceneShown()) return;
  const bool was = hover_.found;
  refreshHover(pointer.world);
  if (was || hover_.found) canvas_.presentFromCache();
}

void ScissorTool::pointerExited() {
  if (!hover_.found) return;
  hover_ = {};
  canvas_.presentFromCache();
}

bool ScissorTool::pointerDown(const ToolPointer& pointer) {
  if (!canvas_.sceneShown()) return false;
  const ScissorTarget target =
      canvas_.scissorTarget(pointer.world, lockActive() ? lock_ : std::vector<std::uint64_t>{});
  if (!target.found) {
    if (lockActive()) {
      lock_.clear();
      refreshHover(pointer.world);
      canvas_.presentFromCache();
    }
    return true;
  }
  hover_ = {};
  std::vector<std::uint64_t> pieces;
  std::uint64_t second = 0;
  if (canvas_.scissorCut(target, &pieces, &second)) {
    // One piece (a closed outline opened), or the second piece reported
    // first: the cut goes on on these pieces.
    if (!pieces.empty() && (second == 0 || second == pieces.front())) {
      lock_ = pieces;
    } else {
      lock_.clear();
    }
  }
  refreshHover(pointer.world);
  canvas_.renderNow();
  return true;
}

void ScissorTool::finishKey() {
  lock_.clear();
  hover_ = {};
  canvas_.presentFromCache();
}

bool ScissorTool::cancel() {
  const bool shown = hover_.found;
  lock_.clear();
  hover_ = {};
  return shown;
}

void ScissorTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  if (hover_.found && canvas_.nodeExists(hover_.node)) canvas_.drawScissorHover(cr, camera, hover_);
}

}  // namespace skiabridge
