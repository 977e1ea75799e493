#pragma once

// The measure tool: a drag draws a measuring line, its ends snapping to
// the anchors of drawn elements within 8 view points, else Shift keeping it
// to 45 degree steps; the release reports the distance and the angle and leaves
// the line on screen until another tool is chosen.

#include "SkiaBridge/canvas-tools/canvas_tool.h"

namespace skiabridge {

class MeasureTool : public CanvasTool {
 public:
  explicit MeasureTool(ToolRoles canvas) : CanvasTool(canvas) {}

  bool pointerDown(const ToolPointer& pointer) override;
  void pointerDragged(const ToolPointer& pointer) override;
  void pointerUp(const ToolPointer& pointer) override;
  bool cancel() override;
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;

  bool measuring() const { return active_; }
  bool lineShown() const { return shown_; }
  WexoPoint start() const { return start_; }
  WexoPoint end() const { return end_; }

 private:
  WexoPoint endFor(const ToolPointer& pointer) const;

  bool active_ = false;
  bool shown_ = false;
  WexoPoint start_, end_;
};

}  // namespace skiabridge
