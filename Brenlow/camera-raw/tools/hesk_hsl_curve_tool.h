#pragma once

// The inline HSL graphs' gesture: a press picks the point within 8 points
// (of equal distances the later one) or adds one under the pointer; a drag
// past 4 points moves it by the pointer's travel, and dragged 22 points off
// the graph it goes. Alt clears the graph's curve, a double click removes
// the picked point. One undo step "HSL Curves" a press.

#include "Brenlow/camera-raw/tools/hesk_raw_tool.h"

namespace brenlow {

class HeskHSLCurveTool : public HeskRawTool {
 public:
  explicit HeskHSLCurveTool(HeskRawToolCanvas& canvas) : HeskRawTool(canvas) {}

  // A press on graph `row` (HeskHitHSLRow at the pointer).
  bool pressOn(int row, const HeskRawPointer& pointer, const HeskRawLayout& layout);
  void pointerDragged(QPointF p) override;
  void pointerUp(QPointF p) override;
  bool active() const override { return drag_.mode >= 0; }
  void cancel() override { drag_ = {}; }

  // The graph and the point being dragged, -1 for none.
  int activeMode() const { return drag_.mode; }
  int activeIndex() const { return drag_.index; }

 private:
  // The graph, the point, its start and the pointer's.
  struct Drag {
    int mode = -1, index = -1;
    double sx = 0, sy = 0, fromX = 0, fromY = 0;
    bool engaged = false;
  } drag_;
};

}  // namespace brenlow
