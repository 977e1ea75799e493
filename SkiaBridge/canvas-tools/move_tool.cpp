/*
 * Holds the state of a move drag from press to release. The press starts the hold, whose callback
 * comes back through holdTimeUp(); the first movement stops that waiting, and setDragMoved() then
 * keeps the offset and publishes the moved ink box. end() resets all of it, for a release and for
 * a cancel alike.
 */
#include "SkiaBridge/canvas-tools/move_tool.h"

#include "SkiaBridge/canvas-tools/live_info_box.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"

namespace skiabridge {

bool MoveTool::pointerDown(const ToolPointer& pointer) {
  pending_ = true;
  moved_ = false;
  baseInk_.reset();
  canvas_.view.clearMovePreviewPictures();
  // Without a pointer report the pointer is where it went down.
  hold_.start(pointer.view, [this] { holdTimeUp(hold_.down()); });
  return true;
}

void MoveTool::holdTimeUp(WexoPoint pointer) {
  hold_.timeUp(pointer, pending_ && !moved_ && canvas_.view.leftButtonDown() && canvas_.view.attachedToHost());
}

bool MoveTool::dragIsLive() const { return hold_.armed() || canvas_.selection.selectionIsAllImages(); }

void MoveTool::setDragMoved(bool moved, WexoPoint delta) {
  if (moved && !moved_) hold_.stopWaiting();
  moved_ = moved;
  ghost_ = delta;
  if (moved) {
    // The box is taken once, at the first movement. As delta counts from the press, each report
    // adds to this same box.
    if (!baseInk_) baseInk_ = canvas_.selection.selectionInkBox();
    const svgscene::Rect& ink = *baseInk_;
    if (!ink.empty()) {
      canvas_.view.liveInfo().publish({ink.x0 + delta.x, ink.y0 + delta.y, ink.x1 + delta.x, ink.y1 + delta.y}, 0, false);
    }
  }
  canvas_.view.setNeedsRender();
}

void MoveTool::end() {
  pending_ = moved_ = false;
  ghost_ = {};
  hold_.cancel();
  baseInk_.reset();
  canvas_.view.clearMovePreviewPictures();
  canvas_.view.liveInfo().end();
  canvas_.view.setNeedsRender();
}

bool MoveTool::cancel() {
  if (pending_) end();
  return false;
}

}  // namespace skiabridge
