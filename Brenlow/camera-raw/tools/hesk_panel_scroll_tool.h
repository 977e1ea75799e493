#pragma once

// The panel's scroll bar: a press on the track off the thumb first centres
// the thumb on the pointer, then a drag moves the panel by the pointer's
// travel along the track. The bar shows pressed (code 59) until the release.

#include "Brenlow/camera-raw/tools/hesk_raw_tool.h"

namespace brenlow {

class HeskPanelScrollTool : public HeskRawTool {
 public:
  explicit HeskPanelScrollTool(HeskRawToolCanvas& canvas) : HeskRawTool(canvas) {}

  // A press inside the layout's scroll track.
  bool pressOn(const HeskRawPointer& pointer, const HeskRawLayout& layout);
  void pointerDragged(QPointF p) override;
  void pointerUp(QPointF p) override;
  bool active() const override { return dragging_; }
  void cancel() override { dragging_ = false; }

 private:
  bool dragging_ = false;
  // The pointer's y and the panel's scroll at the press.
  double grabY_ = 0, grabScroll_ = 0;
};

}  // namespace brenlow
