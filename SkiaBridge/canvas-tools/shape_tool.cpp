#include "SkiaBridge/canvas-tools/shape_tool.h"

#include "SkiaBridge/canvas-tools/live_info_box.h"
#include "SkiaBridge/canvas-tools/tool_canvas.h"

namespace skiabridge {

bool ShapeTool::pointerDown(const ToolPointer& pointer) {
  creating_ = true;
  moved_ = false;
  start_ = pointer.world;
  downView_ = pointer.view;
  box_ = {};
  box_.add_point(pointer.world.x, pointer.world.y);
  return true;
}

bool ShapeTool::cancel() {
  if (!creating_) return false;
  creating_ = moved_ = false;
  box_ = {};
  canvas_.liveInfo().end();
  return true;
}

}  // namespace skiabridge
