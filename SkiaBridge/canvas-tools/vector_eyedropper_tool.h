#pragma once

// The vector Eyedropper: a press picks the paint of the object under the
// pointer for the selection (the window applies it with the Eyedropper's
// options), or the background's white over empty canvas.

#include "SkiaBridge/canvas-tools/canvas_tool.h"

namespace skiabridge {

class VectorEyedropperTool : public CanvasTool {
 public:
  explicit VectorEyedropperTool(ToolRoles canvas) : CanvasTool(canvas) {}

  bool pointerDown(const ToolPointer& pointer) override;
};

}  // namespace skiabridge
