/*
 * Turns middle-button pointer reports into pans, each drag handing the view just the travel since
 * the last report; without an accepted press, drags and releases return false.
 */
#include "SkiaBridge/canvas-tools/middle_hand.h"

#include "SkiaBridge/canvas-tools/tool_view.h"

namespace skiabridge {

bool MiddleHand::pointerDown(WexoPoint view) {
  if (canvas_.view.leftButtonDown()) return false;
  panning_ = true;
  last_ = view;
  return true;
}

bool MiddleHand::pointerDragged(WexoPoint view) {
  if (!panning_) return false;
  const WexoPoint delta{view.x - last_.x, view.y - last_.y};
  last_ = view;
  canvas_.view.panBy(delta);
  return true;
}

bool MiddleHand::pointerUp() {
  if (!panning_) return false;
  panning_ = false;
  return true;
}

}  // namespace skiabridge
