#pragma once

// Where the develop view's pointer goes: a left press to the open profile
// list, the tool of the mode (straighten, the hand, crop), the camera's
// zoom scrub over the preview, or the panel's scroll bar, buttons, HSL rows,
// grading wheels and sliders; the drags and the release after it, the
// wheel and the pinch, and the pixel probe of a pointer with no button
// down. It owns the pointer's state: the button shown pressed, the slider
// dragged, the gesture under way and its tools, and the probe's text.

#include <QPointF>
#include <Qt>

#include <string>

#include "Brenlow/camera-raw/tools/hesk_grading_wheel_tool.h"
#include "Brenlow/camera-raw/tools/hesk_hsl_curve_tool.h"
#include "Brenlow/camera-raw/tools/hesk_pan_tool.h"

namespace brenlow {

class HeskRawCameraSeat;
class HeskZoriVedEditView;
struct HeskRawLayout;

class HeskRawPointerRouting {
 public:
  // The wheel scrolls the panel and the probe finds the picture through
  // the tools' canvas; the scrub, wheel and pinch move the camera.
  HeskRawPointerRouting(HeskZoriVedEditView& view, HeskRawToolCanvas& canvas, HeskRawCameraSeat& camera)
      : view_(view), canvas_(canvas), camera_(camera), handPan_(canvas), middlePan_(canvas), wheels_(canvas),
        hslCurves_(canvas) {}
  // The pointer as the mouse events hand it on, in view points: a press
  // with its click count, drags, the release (whose modifiers a button
  // sees), the wheel (pixel deltas for a trackpad, angle deltas for a
  // wheel) and a pinch's magnification.
  void press(QPointF p, int clicks, Qt::KeyboardModifiers mods);
  // The pointer moving with no button down: over the open profile list it
  // only moves the row under the pointer, elsewhere it probes.
  void hover(QPointF p);
  void drag(QPointF p);
  void release(QPointF p, Qt::KeyboardModifiers mods);
  void middlePress(QPointF p);
  void middleDrag(QPointF p) { middlePan_.pointerDragged(p); }
  void middleRelease() { middlePan_.pointerUp({}); }
  void wheel(QPointF p, QPointF pixelDelta, QPointF angleDelta, Qt::KeyboardModifiers mods);
  void pinch(QPointF p, double magnification);
  // The pixel probe: "R %d  G %d  B %d" of the developed pixel under the
  // pointer, empty off the picture.
  void probe(QPointF p);
  const std::string& probeText() const { return probe_; }
  // The pointer left the view: the probe has nothing under it.
  bool clearProbe();

  int pressedButton() const { return pressedButton_; }
  void showPressed(int code) { pressedButton_ = code; }
  int dragIndex() const { return dragIndex_; }
  // A slider set otherwise (by assistive technology) ends its drag.
  void forgetSliderDrag() { dragIndex_ = -1; }
  // A button pressed otherwise forgets the pointer's press.
  void forgetPress() {
    pressedButton_ = 0;
    dragIndex_ = -1;
  }
  QPointF lastPoint() const { return lastMouse_; }
  // The hand for the left button (Space held or the hand tool) and the
  // middle one's.
  HeskPanTool& handPan() { return handPan_; }
  HeskPanTool& middlePan() { return middlePan_; }
  HeskGradingWheelTool& wheels() { return wheels_; }
  const HeskHSLCurveTool& hslCurves() const { return hslCurves_; }

 private:
  // A press while the profile list is open: it closes, picking the entry
  // under the pointer.
  void pressOnOpenProfileList(QPointF p, const HeskRawLayout& layout);

  HeskZoriVedEditView& view_;
  HeskRawToolCanvas& canvas_;
  HeskRawCameraSeat& camera_;
  int pressedButton_ = 0;
  int dragIndex_ = -1;
  QPointF lastMouse_;
  HeskPanTool handPan_, middlePan_;
  HeskGradingWheelTool wheels_;
  HeskHSLCurveTool hslCurves_;
  // The tool the left press under way went to, if any.
  HeskRawTool* gesture_ = nullptr;
  std::string probe_;
};

}  // namespace brenlow
