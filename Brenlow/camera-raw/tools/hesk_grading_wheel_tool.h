#pragma once

// The Color Grading wheels' gestures: a drag on a wheel moves its offset by
// the pointer's travel over 0.8 of the disc's radius, a drag on its bar sets
// the luminance (-2..2 in hundredths) under the pointer, each as one undo
// step "Color Grading"; a double click recentres what it hit.

#include "Brenlow/camera-raw/HeskRawLayout.h"
#include "Brenlow/camera-raw/tools/hesk_raw_tool.h"

namespace brenlow {

class HeskGradingWheelTool : public HeskRawTool {
 public:
  explicit HeskGradingWheelTool(HeskRawToolCanvas& canvas) : HeskRawTool(canvas) {}

  // A press on what `hit` names (HeskHitGradeWheel at the pointer).
  bool pressOn(const HeskWheelHit& hit, const HeskRawPointer& pointer, const HeskRawLayout& layout);
  void pointerDragged(QPointF p) override;
  void pointerUp(QPointF p) override;
  bool active() const override { return wheelDragging_ || lumaDragging_; }
  void cancel() override { wheelDragging_ = lumaDragging_ = false; }

 private:
  bool wheelDragging_ = false, lumaDragging_ = false;
  // The wheel slot, the wheel whose bar is dragged, where the drag began,
  // the disc's radius and the offsets at the press.
  int wheelSlot_ = 0, lumaWheel_ = 0;
  QPointF wheelFrom_;
  double wheelRadius_ = 1, wheelX0_ = 0, wheelY0_ = 0;
};

}  // namespace brenlow
