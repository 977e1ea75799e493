#include "SkiaBridge/canvas-tools/move_tool.h"

#include "SkiaBridge/canvas-tools/live_info_box.h"
#include "SkiaBridge/canvas-tools/tool_canvas.h"

namespace skiabridge {

bool MoveTool::pointerDown(const ToolPointer& pointer) {
  pending_ = true;
  moved_ = false;
  baseInk_.reset();
  canvas_.clearMovePreviewPictures();
  // Without a pointer report the pointer is where it went down.
  hold_.start(pointer.view, [this] { holdTimeUp(hold_.down()); });
  return true;
}

void MoveTool::holdTimeUp(WexoPoint pointer) {
  hold_.timeUp(pointer, pending_ && !moved_ && canvas_.leftButtonDown() && canvas_.attachedToHost());
}

bool MoveTool::dragIsLive() const { return hold_.armed() || canvas_.selectionIsAllImages(); }

void MoveTool::setDragMoved(bool moved, WexoPoint delta) {
  if (moved && !moved_) hold_.stopWaiting();
  moved_ = moved;
  ghost_ = delta;
  if (moved) {
    if (!baseInk_) baseInk_ = canvas_.selectionInkBox();
    const svgscene::Rect& ink = *baseInk_;
    if (!ink.empty()) {
      canvas_.liveInfo().publish({ink.x0 + delta.x, ink.y0 + delta.y, ink.x1 + delta.x, ink.y1 + delta.y}, 0, false);
    }
  }
  canvas_.setNeedsRender();
}

void MoveTool::end() {
  pending_ = moved_ = false;
  ghost_ = {};
  hold_.cancel();
  baseInk_.reset();
  canvas_.clearMovePreviewPictures();
  canvas_.liveInfo().end();
  canvas_.setNeedsRender();
}

bool MoveTool::cancel() {
  if (pending_) end();
  return false;
}

}  // namespace skiabridge
