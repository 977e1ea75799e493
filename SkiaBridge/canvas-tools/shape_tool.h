#pragma once

// The shape tools (rectangle, ellipse, rounded rectangle, polygon, star):
// a press starts a shape of the tool's kind at the pointer. Being put away
// drops a shape not yet made, which leaves the scene as it was.

#include <string>
#include <string_view>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

class ShapeTool : public CanvasTool {
 public:
  ShapeTool(ToolCanvas& canvas, std::string_view kind) : CanvasTool(canvas), kind_(kind) {}

  bool pointerDown(const ToolPointer& pointer) override;
  bool cancel() override;

  const std::string& kind() const { return kind_; }
  bool creating() const { return creating_; }
  // The press point and the box dragged out so far, in world units.
  WexoPoint start() const { return start_; }
  const svgscene::Rect& box() const { return box_; }

 private:
  std::string kind_;
  bool creating_ = false;
  bool moved_ = false;
  WexoPoint start_;
  WexoPoint downView_;
  svgscene::Rect box_;
};

}  // namespace skiabridge
