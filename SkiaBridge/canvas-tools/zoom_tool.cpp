/*
 * Zooms by click or marquee, and pans by drag. ZoomTool keeps the marquee's start in world units
 * but the press in view points, so whether a release was a click does not depend on the zoom.
 */
#include "SkiaBridge/canvas-tools/zoom_tool.h"

#include <cmath>

#include "SkiaBridge/canvas-tools/tool_view.h"

namespace skiabridge {

bool ZoomTool::pointerDown(const ToolPointer& pointer) {
  downView_ = pointer.view;
  marquee_.set(true, pointer.world, pointer.world);
  return true;
}

void ZoomTool::pointerDragged(const ToolPointer& pointer) {
  if (marquee_.shown()) marquee_.set(true, marquee_.start(), pointer.world);
}

void ZoomTool::pointerUp(const ToolPointer& pointer) {
  if (!marquee_.shown()) return;
  // Copied before cancel() drops the marquee.
  const WexoPoint from = marquee_.start();
  marquee_.cancel();
  canvas_.view.markFullRedraw();
  // Both axes must pass 4: a drag of 30 by 3 is still a click.
  if (std::fabs(pointer.view.x - downView_.x) > 4 && std::fabs(pointer.view.y - downView_.y) > 4) {
    svgscene::Rect box;
    // Adding the corners as points lets the drag run in any direction.
    box.add_point(from.x, from.y);
    box.add_point(pointer.world.x, pointer.world.y);
    canvas_.view.zoomToBox(box);
    canvas_.view.selectTool("select");
  } else {
    canvas_.view.zoomClick(pointer.alt, pointer.view);
  }
  canvas_.view.setNeedsRender();
}

bool PanTool::pointerDown(const ToolPointer& pointer) {
  dragging_ = true;
  last_ = pointer.view;
  return true;
}

void PanTool::pointerDragged(const ToolPointer& pointer) {
  if (!dragging_) return;
  // Each event pans by the step since the last one, measured in view points because the pan itself
  // shifts the world under the pointer.
  canvas_.view.panBy({pointer.view.x - last_.x, pointer.view.y - last_.y});
  last_ = pointer.view;
}

}  // namespace skiabridge
