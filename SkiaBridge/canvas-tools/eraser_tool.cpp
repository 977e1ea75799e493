#include "SkiaBridge/canvas-tools/eraser_tool.h"

#include "SkiaBridge/canvas-tools/tool_canvas.h"

namespace skiabridge {

bool EraserTool::pointerDown(const ToolPointer& pointer) {
  if (!canvas_.sceneShown()) return false;
  stroking_ = true;
  stroke_.assign(1, pointer.world);
  hover(pointer);
  return true;
}

void EraserTool::pointerDragged(const ToolPointer& pointer) {
  if (!stroking_) return;
  stroke_.push_back(pointer.world);
  hover(pointer);
}

void EraserTool::pointerUp(const ToolPointer& pointer) {
  if (!stroking_) return;
  stroking_ = false;
  stroke_.push_back(pointer.world);
  std::vector<WexoPoint> points;
  points.swap(stroke_);
  canvas_.brushStroke(points);
}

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
  stroking_ = false;
  stroke_.clear();
  if (!ringShown_) return false;
  ringShown_ = false;
  return true;
}

}  // namespace skiabridge
