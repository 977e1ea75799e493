#pragma once

// Straighten mode's gesture: a drag over the preview draws a line that the
// picture should hold level or plumb; the status line shows the correction
// while it is drawn, and the release adds it to the straighten angle (one
// undo step) when it is at least 0.05 degrees.

#include "Brenlow/camera-raw/tools/hesk_raw_tool.h"

namespace brenlow {

class HeskStraightenTool : public HeskRawTool {
 public:
  explicit HeskStraightenTool(HeskRawToolCanvas& canvas) : HeskRawTool(canvas) {}

  bool pointerDown(const HeskRawPointer& pointer) override;
  void pointerDragged(QPointF p) override;
  void pointerUp(QPointF p) override;
  bool active() const override { return lineActive_; }
  void cancel() override { lineActive_ = false; }
  void paint(QPainter& g, const HeskRawLayout& layout) const override;

 private:
  bool lineActive_ = false;
  QPointF from_, to_;
};

}  // namespace brenlow
