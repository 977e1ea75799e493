/*
 * Turns a drag into preview pans, handing the canvas the step since the previous pointer position.
 */
#include "Brenlow/camera-raw/tools/hesk_pan_tool.h"

namespace brenlow {

bool HeskPanTool::pointerDown(const HeskRawPointer& pointer) {
  panning_ = true;
  last_ = pointer.view;
  canvas_.refreshToolCursor();
  return true;
}

void HeskPanTool::pointerDragged(QPointF p) {
  if (!panning_) return;
  if (canvas_.panPreview(p - last_)) canvas_.redraw();
  // Advances even when the preview did not move, so travel spent against a limit is not made up
  // later.
  last_ = p;
}

void HeskPanTool::pointerUp(QPointF) {
  if (!panning_) return;
  panning_ = false;
  canvas_.refreshToolCursor();
}

}  // namespace brenlow
