#pragma once

// The eraser and the spray: the brush ring follows the pointer while it
// hovers the canvas and goes when the pointer leaves. Switching between the
// two keeps the ring where it is.

#include <string_view>

#include "SkiaBridge/canvas-tools/canvas_tool.h"

namespace skiabridge {

class EraserTool : public CanvasTool {
 public:
  explicit EraserTool(ToolCanvas& canvas) : CanvasTool(canvas) {}

  void hover(const ToolPointer& pointer) override;
  void pointerExited() override;
  bool cancel() override;
  bool carriesOverTo(std::string_view tool) const override { return tool == "eraser" || tool == "spray"; }

  bool ringShown() const { return ringShown_; }
  // View points.
  WexoPoint ringCentre() const { return ringView_; }

 private:
  WexoPoint ringView_;
  bool ringShown_ = false;
};

}  // namespace skiabridge
