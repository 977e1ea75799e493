#pragma once

// The eraser and the spray: the brush ring follows the pointer while it
// hovers the canvas and goes when the pointer leaves. Switching between the
// two keeps the ring where it is. A drag over an editable scene sweeps a
// stroke, handed to the canvas when the button comes up.

#include <string_view>
#include <vector>

#include "SkiaBridge/canvas-tools/canvas_tool.h"

namespace skiabridge {

class EraserTool : public CanvasTool {
 public:
  explicit EraserTool(ToolCanvas& canvas) : CanvasTool(canvas) {}

  bool pointerDown(const ToolPointer& pointer) override;
  void pointerDragged(const ToolPointer& pointer) override;
  void pointerUp(const ToolPointer& pointer) override;
  void hover(const ToolPointer& pointer) override;
  void pointerExited() override;
  bool cancel() override;
  bool carriesOverTo(std::string_view tool) const override { return tool == "eraser" || tool == "spray"; }

  bool ringShown() const { return ringShown_; }
  // View points.
  WexoPoint ringCentre() const { return ringView_; }

 private:
  WexoPoint ringView_;
  // World points of the drag in progress; empty between drags.
  std::vector<WexoPoint> stroke_;
  bool stroking_ = false;
  bool ringShown_ = false;
};

}  // namespace skiabridge
