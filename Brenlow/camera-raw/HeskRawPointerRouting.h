#pragma once

// Where the develop view's pointer goes: a left press to the open profile
// list, the tool of the mode (straighten, the hand, crop), the camera's
// zoom scrub over the preview, or the panel's scroll bar, buttons, HSL rows,
// grading wheels and sliders; the drags and the release after it, the
// wheel and the pinch, and the pixel probe of a pointer with no button
// down.

#include <QPointF>
#include <Qt>

namespace brenlow {

class HeskZoriVedEditView;
struct HeskRawLayout;

class HeskRawPointerRouting {
 public:
  explicit HeskRawPointerRouting(HeskZoriVedEditView& view) : view_(view) {}
  void press(QPointF p, int clicks, Qt::KeyboardModifiers mods);
  void hover(QPointF p);
  void drag(QPointF p);
  void release(QPointF p, Qt::KeyboardModifiers mods);
  void middlePress(QPointF p);
  void wheel(QPointF p, QPointF pixelDelta, QPointF angleDelta, Qt::KeyboardModifiers mods);
  void pinch(QPointF p, double magnification);
  void probe(QPointF p);

 private:
  // A press while the profile list is open: it closes, picking the entry
  // under the pointer.
  void pressOnOpenProfileList(QPointF p, const HeskRawLayout& layout);

  HeskZoriVedEditView& view_;
};

}  // namespace brenlow
