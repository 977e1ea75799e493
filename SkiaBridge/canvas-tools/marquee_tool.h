#pragma once

// A marquee: the dashed rectangle a drag pulls out between two world
// points, its dashes marching while it shows. The selection and zoom tools
// each run one.

#include "SkiaBridge/canvas-tools/canvas_tool.h"

namespace skiabridge {

class MarqueeTool : public CanvasTool {
 public:
  explicit MarqueeTool(ToolRoles canvas) : CanvasTool(canvas) {}

  // Shows the marquee between two world points, or hides it.
  void set(bool on, WexoPoint start, WexoPoint current);
  bool cancel() override;
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;
  bool overlayAnimates() const override { return on_; }

  bool shown() const { return on_; }
  WexoPoint start() const { return start_; }
  WexoPoint current() const { return cur_; }

 private:
  bool on_ = false;
  WexoPoint start_, cur_;
};

// The marquee's look: a one-view-point accent rectangle between two world
// points, dashed 3 and 2 view points from `phase`; `cr` draws in device
// pixels.
void draw_marquee(cairo_t* cr, const cairo_matrix_t& camera, double backingScale, double phase, WexoPoint from,
                  WexoPoint to);

}  // namespace skiabridge
