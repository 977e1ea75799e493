#pragma once

// The hand: a drag pans the preview by the pointer's travel. The view runs
// one for the left button (Space held, or the hand tool armed) and one for
// the middle button.

#include "Brenlow/camera-raw/tools/hesk_raw_tool.h"

namespace brenlow {

class HeskPanTool : public HeskRawTool {
 public:
  explicit HeskPanTool(HeskRawToolCanvas& canvas) : HeskRawTool(canvas) {}

  bool pointerDown(const HeskRawPointer& pointer) override;
  void pointerDragged(QPointF p) override;
  void pointerUp(QPointF p) override;
  bool active() const override { return panning_; }
  void cancel() override { panning_ = false; }

 private:
  bool panning_ = false;
  QPointF last_;
};

}  // namespace brenlow
