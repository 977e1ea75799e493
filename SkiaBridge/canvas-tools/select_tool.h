#pragma once

// The selection tools ("select" and "directselect", which share it): the
// selection marquee and the move and resize drags of the selection. A
// release ends the drag; another tool drops whatever a drag left open.

#include <string_view>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/marquee_tool.h"
#include "SkiaBridge/canvas-tools/move_tool.h"
#include "SkiaBridge/canvas-tools/resize_tool.h"

namespace skiabridge {

class SelectTool : public CanvasTool {
 public:
  explicit SelectTool(ToolCanvas& canvas);

  void pointerUp(const ToolPointer& pointer) override;
  bool cancel() override;
  bool carriesOverTo(std::string_view tool) const override { return tool == "select" || tool == "directselect"; }
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;
  bool overlayAnimates() const override;
  SelectionDrag selectionDrag() const override { return move_.selectionDrag(); }

  MarqueeTool& marquee() { return marquee_; }
  MoveTool& move() { return move_; }
  ResizeTool& resize() { return resize_; }

 private:
  MarqueeTool marquee_;
  MoveTool move_;
  ResizeTool resize_;
};

}  // namespace skiabridge
