/*
 * Diverts pointer events to a pan tool while a key is held. held_ follows the key and decides
 * whether a new press is taken, while pressTaken_ follows the press, so its drags and release are
 * still consumed when the key comes up first.
 */
#include "SkiaBridge/canvas-tools/space_hand.h"

namespace skiabridge {

bool SpaceHand::key(bool down, bool autoRepeat) {
  if (autoRepeat) return held_;
  if (down) {
    held_ = true;
    return true;
  }
  const bool was = held_;
  held_ = false;
  // The pan ends with the key; the press is still swallowed until it ends.
  pan_.cancel();
  return was;
}

// pressTaken_ stays set, so the release of a press already taken is still swallowed.
void SpaceHand::cancel() {
  held_ = false;
  pan_.cancel();
}

bool SpaceHand::pointerDown(const ToolPointer& pointer) {
  if (!held_) return false;
  pressTaken_ = true;
  pan_.pointerDown(pointer);
  return true;
}

bool SpaceHand::pointerDragged(const ToolPointer& pointer) {
  if (!pressTaken_) return false;
  pan_.pointerDragged(pointer);
  return true;
}

bool SpaceHand::pointerUp(const ToolPointer& pointer) {
  if (!pressTaken_) return false;
  pressTaken_ = false;
  pan_.pointerUp(pointer);
  return true;
}

std::string_view SpaceHand::cursor() const {
  if (pan_.dragging()) return "closedhand";
  return held_ ? "openhand" : "";
}

}  // namespace skiabridge
