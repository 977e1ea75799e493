#pragma once

// The line tool: a first click arms a line at the point, a second ends it
// there and hands it to the window's model. The end snaps to the grid,
// Shift keeps the line to 45 degree steps and Alt centres it on the first
// click. While armed the line's end follows the hovering pointer; a drag
// of three view points from the first press makes the release the second
// click.

#include "SkiaBridge/canvas-tools/canvas_tool.h"

namespace skiabridge {

class LineTool : public CanvasTool {
 public:
  explicit LineTool(ToolRoles canvas) : CanvasTool(canvas) {}

  bool pointerDown(const ToolPointer& pointer) override;
  void pointerDragged(const ToolPointer& pointer) override;
  void pointerUp(const ToolPointer& pointer) override;
  void hover(const ToolPointer& pointer) override;
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;
  // Drops an armed line, which is never made.
  bool cancel() override;

  // One click at a world point.
  void click(WexoPoint world, bool shift, bool alt);
  bool armed() const { return armed_; }
  bool moved() const { return moved_; }
  WexoPoint first() const { return first_; }
  WexoPoint current() const { return cur_; }

 private:
  bool armed_ = false;
  bool moved_ = false;
  WexoPoint first_, cur_;
  WexoPoint downView_;
};

}  // namespace skiabridge
