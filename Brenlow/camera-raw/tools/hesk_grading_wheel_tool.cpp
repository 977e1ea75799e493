/*
 * Turns presses and drags on the grading wheels and their luminance bars into live values on the
 * develop controls. pressOn() opens a gesture and flags one of two drags, pointerDragged() feeds
 * it, and pointerUp() closes the gesture.
 */
#include "Brenlow/camera-raw/tools/hesk_grading_wheel_tool.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/camera-raw/HeskDevelopControls.h"

namespace brenlow {

namespace {

// The luminance a bar shows at view x.
float bar_value(const QRectF& bar, double x) {
  const double t = std::clamp((x - bar.left()) / std::max(bar.width(), 1.0), 0.0, 1.0);
  // The bar's middle gives 0, and 0.6 of the way along gives 0.4.
  return float(std::round((2 * t - 1) * 2 * 100) / 100);
}

}  // namespace

bool HeskGradingWheelTool::pressOn(const HeskWheelHit& hit, const HeskRawPointer& pointer,
                                   const HeskRawLayout& layout) {
  if (hit.wheel < 0) return false;
  HeskDevelopControls& controls = canvas_.toolControls();
  const int slot = kHeskWheelSlots[hit.wheel];
  if (pointer.clicks >= 2) {
    // With both flags clear, the release that follows ends no gesture, as this branch begins none.
    wheelDragging_ = lumaDragging_ = false;
    controls.recentreWheel(slot, hit.bar);
  } else if (hit.bar) {
    controls.beginGesture();
    lumaDragging_ = true;
    lumaWheel_ = hit.wheel;
    controls.setWheelLumaLive(slot, bar_value(layout.wheelLumaRects[std::size_t(hit.wheel)], pointer.view.x()));
  } else {
    controls.beginGesture();
    wheelDragging_ = true;
    wheelSlot_ = slot;
    wheelFrom_ = pointer.view;
    // A wheel 100 wide gives 40, so 20 units of travel shift the offset by 0.5. The floor of 1
    // keeps the division valid.
    wheelRadius_ = std::max(layout.wheelRects[std::size_t(hit.wheel)].width() * 0.5 * 0.8, 1.0);
    wheelX0_ = controls.state().wheels[std::size_t(slot)];
    // The y offsets sit four places after the x offsets in the same array.
    wheelY0_ = controls.state().wheels[std::size_t(4 + slot)];
  }
  canvas_.redraw();
  return true;
}

void HeskGradingWheelTool::pointerDragged(QPointF p) {
  HeskDevelopControls& controls = canvas_.toolControls();
  if (lumaDragging_) {
    const HeskRawLayout layout = canvas_.toolLayout();
    controls.setWheelLumaLive(kHeskWheelSlots[lumaWheel_],
                              bar_value(layout.wheelLumaRects[std::size_t(lumaWheel_)], p.x()));
    canvas_.redraw();
  } else if (wheelDragging_) {
    const double r = std::max(wheelRadius_, 1.0);
    // Y is subtracted because view y grows downward while the offset grows upward.
    controls.setWheelOffsetLive(wheelSlot_, float(wheelX0_ + (p.x() - wheelFrom_.x()) / r),
                                float(wheelY0_ - (p.y() - wheelFrom_.y()) / r));
    canvas_.redraw();
  }
}

void HeskGradingWheelTool::pointerUp(QPointF) {
  if (!active()) return;
  wheelDragging_ = lumaDragging_ = false;
  canvas_.toolControls().endGesture("Color Grading");
  canvas_.redraw();
}

}  // namespace brenlow
