#include "SkiaBridge/canvas-tools/eraser_tool.h"

#include "SkiaBridge/canvas-tools/tool_canvas.h"

namespace skiabridge {

void EraserTool::hover(const ToolPointer& pointer) {
  ringView_ = pointer.view;
  ringShown_ = true;
  canvas_.presentFromCache();
}

void EraserTool::pointerExited() {
  if (!ringShown_) return;
  ringShown_ = false;
  canvas_.presentFromCache();
}

bool EraserTool::cancel() {
  if (!ringShown_) return false;
  ringShown_ = false;
  return true;
}

}  // namespace skiabridge
