#include "SkiaBridge/canvas-tools/line_tool.h"

#include <cmath>
#include <string>

#include "SkiaBridge/canvas-tools/live_info_box.h"
#include "SkiaBridge/canvas-tools/tool_canvas.h"
#include "SkiaBridge/canvas-tools/tool_points.h"
#include "SkiaBridge/canvas_debug_log.h"
#include "platform/numbers.h"

namespace skiabridge {

bool LineTool::pointerDown(const ToolPointer& pointer) {
  click(pointer.world, pointer.shift, pointer.alt);
  return true;
}

void LineTool::hover(const ToolPointer& pointer) {
  if (!canvas_.sceneShown() || !armed_) return;
  cur_ = canvas_.gridSnap(pointer.world);
  canvas_.presentFromCache();
}

bool LineTool::cancel() {
  if (!armed_) return false;
  armed_ = moved_ = false;
  canvas_.liveInfo().end();
  return true;
}

void LineTool::click(WexoPoint world, bool shift, bool alt) {
  if (!armed_) {
    armed_ = true;
    first_ = cur_ = world;
    moved_ = false;
    canvas_.renderNow();
    return;
  }
  WexoPoint end = canvas_.gridSnap(world);
  if (shift) end = constrained_to_45(first_, end);
  WexoPoint start = first_;
  if (alt) start = {2 * first_.x - end.x, 2 * first_.y - end.y};
  if (std::fabs(end.x - start.x) < 1e-4 && std::fabs(end.y - start.y) < 1e-4) {
    canvas_.renderNow();
    return;
  }
  armed_ = false;
  moved_ = false;
  wexo_skiaproto_log("[SkiaProto][create] line (" + platform::format_fixed(start.x, 2) + "," +
                     platform::format_fixed(start.y, 2) + ")-(" + platform::format_fixed(end.x, 2) + "," +
                     platform::format_fixed(end.y, 2) + ")");
  canvas_.createLine(start, end);
  canvas_.markFullRedraw();
  canvas_.renderNow();
}

}  // namespace skiabridge
