#pragma once

// The shape tools (rectangle, ellipse, rounded rectangle, polygon, star):
// a press starts a shape of the tool's kind at the pointer, a drag past
// three view points pulls out its box (previewed over the frame, with live
// measurements), the release hands the shape to the window's model, and a
// release without a drag asks for the shape dialog. Being put away drops a
// shape not yet made, which leaves the scene as it was.

#include <string>
#include <string_view>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/shape_box.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

class ShapeTool : public CanvasTool {
 public:
  ShapeTool(ToolRoles canvas, std::string_view kind) : CanvasTool(canvas), kind_(kind) {}

  bool pointerDown(const ToolPointer& pointer) override;
  void pointerDragged(const ToolPointer& pointer) override;
  void pointerUp(const ToolPointer& pointer) override;
  bool cancel() override;
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;

  const std::string& kind() const { return kind_; }
  bool creating() const { return creating_; }
  bool moved() const { return moved_; }
  // The press point and the box dragged out so far, in world units.
  WexoPoint start() const { return start_; }
  const svgscene::Rect& box() const { return drag_.box; }
  const ShapeDragGeometry& geometry() const { return drag_; }

 private:
  bool polygonal() const { return kind_ == "polygon" || kind_ == "star"; }
  void reset();

  std::string kind_;
  bool creating_ = false;
  bool moved_ = false;
  WexoPoint start_;
  WexoPoint downView_;
  ShapeDragGeometry drag_;
};

}  // namespace skiabridge
