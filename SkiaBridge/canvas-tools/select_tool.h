#pragma once

// The selection tools ("select" and "directselect", which share it): the
// selection marquee. Another tool drops what a drag left showing.

#include <string_view>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/marquee_tool.h"

namespace skiabridge {

class SelectTool : public CanvasTool {
 public:
  explicit SelectTool(ToolCanvas& canvas);

  bool cancel() override;
  bool carriesOverTo(std::string_view tool) const override { return tool == "select" || tool == "directselect"; }
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;
  bool overlayAnimates() const override;

  MarqueeTool& marquee() { return marquee_; }

 private:
  MarqueeTool marquee_;
};

}  // namespace skiabridge
