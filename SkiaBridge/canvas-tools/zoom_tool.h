#pragma once

// The zoom tool: a click zooms in about the pointer (out with Alt); a drag
// past four view points on both axes shows a zoom marquee and zooms to it,
// handing the choice back to the selection tool. Another tool drops the
// marquee.

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/marquee_tool.h"

namespace skiabridge {

class ZoomTool : public CanvasTool {
 public:
  explicit ZoomTool(ToolRoles canvas) : CanvasTool(canvas), marquee_(canvas) {}

  bool pointerDown(const ToolPointer& pointer) override;
  void pointerDragged(const ToolPointer& pointer) override;
  void pointerUp(const ToolPointer& pointer) override;
  bool cancel() override { return marquee_.cancel(); }
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override { marquee_.drawOverlay(cr, camera); }
  bool overlayAnimates() const override { return marquee_.overlayAnimates(); }

  MarqueeTool& marquee() { return marquee_; }

 private:
  MarqueeTool marquee_;
  WexoPoint downView_;
};

// The hand tool: a drag pans the camera.
class PanTool : public CanvasTool {
 public:
  explicit PanTool(ToolRoles canvas) : CanvasTool(canvas) {}

  bool pointerDown(const ToolPointer& pointer) override;
  void pointerDragged(const ToolPointer& pointer) override;
  void pointerUp(const ToolPointer&) override { dragging_ = false; }
  bool cancel() override {
    dragging_ = false;
    return false;
  }
  std::string_view cursor() const override { return dragging_ ? "closedhand" : ""; }
  bool dragging() const { return dragging_; }

 private:
  bool dragging_ = false;
  WexoPoint last_;
};

}  // namespace skiabridge
