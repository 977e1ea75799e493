#pragma once

// The zoom tool: its drag shows a zoom marquee, dropped when another tool
// is chosen.

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/marquee_tool.h"

namespace skiabridge {

class ZoomTool : public CanvasTool {
 public:
  explicit ZoomTool(ToolCanvas& canvas) : CanvasTool(canvas), marquee_(canvas) {}

  bool cancel() override { return marquee_.cancel(); }
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override { marquee_.drawOverlay(cr, camera); }
  bool overlayAnimates() const override { return marquee_.overlayAnimates(); }

  MarqueeTool& marquee() { return marquee_; }

 private:
  MarqueeTool marquee_;
};

}  // namespace skiabridge
