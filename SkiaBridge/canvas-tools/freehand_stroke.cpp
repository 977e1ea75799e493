/*
 * Keeps a stroke's points and times in step: a press drops the old stroke and records its first
 * point, drags append, and cancelling empties both.
 */
#include "SkiaBridge/canvas-tools/freehand_stroke.h"

#include "SkiaBridge/canvas-tools/tool_drawing_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"

namespace skiabridge {

void FreehandStroke::record(const ToolRoles& canvas, WexoPoint world) {
  points_.push_back(world);
  times_.push_back(canvas.drawing.strokeSeconds());
  canvas.view.setNeedsRender();
}

bool FreehandStroke::begin(const ToolRoles& canvas, WexoPoint world) {
  if (!canvas.view.sceneShown()) return false;
  recording_ = true;
  clear();
  record(canvas, world);
  return true;
}

void FreehandStroke::extend(const ToolRoles& canvas, WexoPoint world) {
  if (recording_) record(canvas, world);
}

bool FreehandStroke::cancel() {
  // Read before clearing; after stop() this is false, though the kept points are still dropped.
  const bool drew = recording_ && points_.size() >= 2;
  recording_ = false;
  clear();
  return drew;
}

void FreehandStroke::clear() {
  points_.clear();
  times_.clear();
}

}  // namespace skiabridge
