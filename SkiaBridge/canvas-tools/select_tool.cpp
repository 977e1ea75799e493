#include "SkiaBridge/canvas-tools/select_tool.h"

namespace skiabridge {

SelectTool::SelectTool(ToolCanvas& canvas) : CanvasTool(canvas), marquee_(canvas), move_(canvas), resize_(canvas) {}

void SelectTool::pointerUp(const ToolPointer& pointer) {
  if (move_.pending()) move_.pointerUp(pointer);
  if (resize_.resizing()) resize_.pointerUp(pointer);
}

bool SelectTool::cancel() {
  move_.cancel();
  resize_.cancel();
  return marquee_.cancel();
}

void SelectTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) { marquee_.drawOverlay(cr, camera); }

bool SelectTool::overlayAnimates() const { return marquee_.overlayAnimates(); }

}  // namespace skiabridge
