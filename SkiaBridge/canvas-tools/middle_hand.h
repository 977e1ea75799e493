#pragma once

// The middle button's hand: whatever the tool, a middle press (while the
// left button is up) pans the canvas by the pointer's travel until its
// release. It never reaches the tool. Main thread only.

#include "SkiaBridge/values/WexoPoint.h"
#include "SkiaBridge/canvas-tools/tool_roles.h"

namespace skiabridge {


class MiddleHand {
 public:
  explicit MiddleHand(ToolRoles canvas) : canvas_(canvas) {}

  // True when the hand takes the press (never while the left button is down).
  bool pointerDown(WexoPoint view);
  // True while the hand pans.
  bool pointerDragged(WexoPoint view);
  bool pointerUp();
  bool panning() const { return panning_; }

 private:
  ToolRoles canvas_;
  bool panning_ = false;
  WexoPoint last_;
};

}  // namespace skiabridge
