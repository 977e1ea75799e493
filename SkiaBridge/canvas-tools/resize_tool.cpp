#include "SkiaBridge/canvas-tools/resize_tool.h"

#include "SkiaBridge/canvas-tools/live_info_box.h"
#include "SkiaBridge/canvas-tools/tool_canvas.h"

namespace skiabridge {

bool ResizeTool::pointerDown(const ToolPointer& pointer) {
  resizing_ = true;
  moved_ = false;
  // Without a pointer report the pointer is where it went down.
  hold_.start(pointer.view, [this] { holdTimeUp(hold_.down()); });
  return true;
}

void ResizeTool::holdTimeUp(WexoPoint pointer) {
  hold_.timeUp(pointer, resizing_ && !moved_ && canvas_.leftButtonDown() && canvas_.attachedToHost());
}

bool ResizeTool::dragIsLive() const { return hold_.armed() || canvas_.selectionIsAllImages(); }

void ResizeTool::end() {
  resizing_ = moved_ = false;
  hold_.cancel();
  canvas_.liveInfo().end();
  canvas_.setNeedsRender();
}

bool ResizeTool::cancel() {
  if (resizing_) end();
  return false;
}

}  // namespace skiabridge
