#pragma once

// Free Hand: a drag over an editable scene records the pointer's world
// points with their times and previews them as a polyline; at the release a
// stroke of two points or more goes to the canvas, which has the window
// turn it into a path.

#include <vector>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/freehand_stroke.h"

namespace skiabridge {

class PencilTool : public CanvasTool {
 public:
  explicit PencilTool(ToolRoles canvas) : CanvasTool(canvas) {}

  bool pointerDown(const ToolPointer& pointer) override;
  void pointerDragged(const ToolPointer& pointer) override;
  void pointerUp(const ToolPointer& pointer) override;
  bool cancel() override;
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;

  bool recording() const { return stroke_.recording(); }
  const std::vector<WexoPoint>& points() const { return stroke_.points(); }

 private:

  FreehandStroke stroke_;
};

}  // namespace skiabridge
