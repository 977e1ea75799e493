/*
 * Decides which part of the develop view a pointer event belongs to and keeps that choice until
 * the release. press tests the targets in a fixed order and records the winner as a tool in
 * gesture_, a scrub in the preview camera, a slider in dragIndex_ or a button in pressedButton_.
 * drag and release then look at the same records, gesture first, camera next, slider or button
 * last, without testing the targets again. Buttons act only at the release, through the panel
 * buttons' fire, while sliders change from the press on. Wheel, pinch and hover events need no
 * press before them.
 */
#include "Brenlow/camera-raw/HeskRawPointerRouting.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "Brenlow/camera-raw/HeskDevelopPanelPainter.h"
#include "Brenlow/camera-raw/HeskRawPanelButtons.h"
#include "Brenlow/camera-raw/HeskSliderValues.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"

namespace brenlow {

// The order of the tests is the priority where targets overlap, and each match returns at once. A
// new target has to be placed with that in mind.
void HeskRawPointerRouting::press(QPointF p, int clicks, Qt::KeyboardModifiers mods) {
  HeskZoriVedEditView& v = view_;
  v.cancelCamAnimation();
  lastMouse_ = p;
  const HeskRawLayout L = v.currentLayout();
  // Dropped before anything else is tested, so that a press which finds no tool can't pass its
  // drags to the previous press's tool.
  gesture_ = nullptr;
  // While the list is open it takes the press wherever it lands, so a click outside only closes it
  // and doesn't reach the control underneath.
  if (v.outputProfiles().open()) return pressOnOpenProfileList(p, L);
  // A button shows pressed until the release fires it.
  const auto press = [this, &v](int code) {
    pressedButton_ = code;
    v.setNeedsRender();
  };
  const bool inPanel = HeskRectContains(L.panelRect, p);
  const HeskRawPointer pointer{p, clicks, bool(mods & Qt::AltModifier)};
  if (v.toolModes().mode() == HeskRawToolModes::Mode::straighten && HeskRectContains(L.previewRect, p)) {
    v.toolModes().straighten().pointerDown(pointer);
    gesture_ = &v.toolModes().straighten();
    return;
  }
  // Z held suspends the hand tool but not Space. Straighten was tested above, so over the preview
  // in that mode Space doesn't pan; in crop mode it does, because crop comes after.
  if ((v.toolModes().spaceHeld() || (v.toolModes().mode() == HeskRawToolModes::Mode::pan && !v.toolModes().zKeyDown())) && !inPanel) {
    handPan_.pointerDown(pointer);
    gesture_ = &handPan_;
    return;
  }
  if (v.toolModes().mode() == HeskRawToolModes::Mode::crop && HeskRectContains(L.previewRect, p)) {
    // A double click commits, which leaves crop mode: the gesture is the
    // tool's only while the mode lasts.
    v.toolModes().crop().pointerDown(pointer);
    if (v.toolModes().mode() == HeskRawToolModes::Mode::crop) gesture_ = &v.toolModes().crop();
    return;
  }
  if (!inPanel) {
    // Alt is noted at the press for the zoom tool's direction. Whether the scrub zooms or pans is
    // settled on each drag by zoomToolOwnsPreview.
    v.toolModes().heldKeys().zoomOut = mods & Qt::AltModifier;
    camera_.previewCamera().beginScrub(p, camera_.previewFrame(L));
    return;
  }
  if (HeskRectContains(L.scrollTrack, p)) {
    v.toolModes().panelScrollBar().pressOn(pointer, L);
    gesture_ = &v.toolModes().panelScrollBar();
    return;
  }
  // The code may be 0 when no small button lies under the point; fire then ignores it at the
  // release.
  if (HeskRectContains(L.sectionHeaders[kHeskVectorscope], p)) return press(HeskHitSmallButton(L, p));
  // The header tools use codes 25 to 27, so the second one (i = 1) presses 26, the crop tool.
  for (int i = 0; i < 3; ++i)
    if (HeskRectContains(HeskHeaderToolRect(L, i), p)) return press(25 + i);
  if (HeskRectContains(HeskHeaderPresetRect(L, v.appliedPresetName(), v.font()), p)) return press(20);
  for (const HeskFooterButton& b : HeskFooterButtons(L, HeskRawViewPainter::panelPaintState(v)))
    if (b.code != 0 && HeskRectContains(b.rect, p)) return press(b.code);
  // The header and footer were tested above. What follows sits in the scrolled viewport, and a row
  // reaching past its edge must not take a press there.
  if (!HeskRectContains(L.viewportRect, p)) return;
  if (const int code = HeskHitSmallButton(L, p)) return press(code);
  if (const int row = HeskHitHSLRow(L, p); row >= 0) {
    hslCurves_.pressOn(row, pointer, L);
    gesture_ = &hslCurves_;
    return;
  }
  if (const HeskWheelHit hit = HeskHitGradeWheel(L, p); hit.wheel >= 0) {
    wheels_.pressOn(hit, pointer, L);
    gesture_ = &wheels_;
    return;
  }
  for (const int code : {4, 7, 8, 9, 22, 18, 10, 19, 13, 14, 17, 16, 15, 11, 31, 44, 45})
    if (HeskRectContains(HeskButtonRect(L, code), p)) return press(code);
  if (const int code = HeskHitCropButton(L, p)) return press(code);
  if (HeskRectContains(L.separationDebugRow, p)) return press(12);
  for (int i = 0; i < kHeskSliders; ++i) {
    if (!HeskRectContains(L.sliderRows[std::size_t(i)], p)) continue;
    if (clicks >= 2) {
      // A double click resets the row and leaves no drag behind, so the release doesn't end a
      // slider gesture that was never begun.
      dragIndex_ = -1;
      v.controls().resetSliderRow(i);
    } else {
      dragIndex_ = i;
      v.controls().beginSliderGesture();
      const QRectF& track = L.sliderTracks[std::size_t(i)];
      // A slider's drag develops on the coarse road; the release settles it.
      v.develop().setInteractiveEdit(true);
      // The press itself sets the value from the pointer's x along the track, so a click without a
      // drag already moves the slider.
      v.controls().setSliderLive(i, HeskValueForSlider(i, float(p.x()), float(track.left()), float(track.right())));
      v.develop().setInteractiveEdit(false);
    }
    v.setNeedsRender();
    return;
  }
}

// The row is worked out before the list closes. A press off the entries gives a negative row and
// changes nothing but the list.
void HeskRawPointerRouting::pressOnOpenProfileList(QPointF p, const HeskRawLayout& L) {
  HeskZoriVedEditView& v = view_;
  const int row = v.outputProfiles().profileIndexAtPoint(p, v.outputProfiles().profileDropdownRectForLayout(L));
  v.outputProfiles().closeDropdown();
  v.setNeedsRender();
  if (row < 0) return;
  const int before = v.outputProfiles().selectedIndex();
  v.outputProfiles().selectProfileIndex(row);
  // Comparing the index before and after means that picking the current entry again keeps the
  // preset name and tells the host nothing.
  if (v.outputProfiles().selectedIndex() == before) return;
  // A new output is a develop change like any other: the preset no longer
  // describes it.
  if (!v.appliedPresetName().empty()) v.setAppliedPresetName({});
  v.heskHostAdjustmentsChanged();
}

void HeskRawPointerRouting::hover(QPointF p) {
  HeskZoriVedEditView& v = view_;
  if (!v.outputProfiles().open()) return probe(p);
  if (v.outputProfiles().setHover(v.outputProfiles().profileIndexAtPoint(p, v.outputProfiles().profileDropdownRectForLayout(v.currentLayout()))))
    v.setNeedsRender();
}

void HeskRawPointerRouting::drag(QPointF p) {
  HeskZoriVedEditView& v = view_;
  const HeskRawLayout L = v.currentLayout();
  // A tool that has gone inactive since the press no longer gets the drag, which then falls to the
  // scrub or slider tests.
  if (gesture_ && gesture_->active()) {
    gesture_->pointerDragged(p);
  } else if (HeskPreviewCamera& camera = camera_.previewCamera(); camera.scrubActive()) {
    if (camera.dragScrub(p, v.toolModes().zoomToolOwnsPreview(), camera_.previewFrame(L))) v.setNeedsRender();
  } else if (dragIndex_ >= 0) {
    const QRectF& track = L.sliderTracks[std::size_t(dragIndex_)];
    v.develop().setInteractiveEdit(true);
    v.controls().setSliderLive(dragIndex_,
                            HeskValueForSlider(dragIndex_, float(p.x()), float(track.left()), float(track.right())));
    v.develop().setInteractiveEdit(false);
  }
  // Kept for code with no pointer event of its own, such as disarmZoomMode, which ends a scrub at
  // this point.
  lastMouse_ = p;
}

void HeskRawPointerRouting::release(QPointF p, Qt::KeyboardModifiers mods) {
  HeskZoriVedEditView& v = view_;
  const HeskRawLayout L = v.currentLayout();
  // gesture_ is emptied before pointerUp runs, and also when the tool is no longer active, so no
  // later drag can reach it.
  if (HeskRawTool* tool = std::exchange(gesture_, nullptr); tool && tool->active()) {
    tool->pointerUp(p);
    return;
  }
  if (HeskPreviewCamera& camera = camera_.previewCamera(); camera.scrubActive()) {
    if (camera.endScrub(p, 1, mods & Qt::AltModifier, v.session().rasterWidth(), camera_.previewFrame(L))) v.setNeedsRender();
    return;
  }
  // Both records are copied and cleared first, so whatever the button's action sets off already
  // sees no button pressed and no slider dragged.
  const int code = pressedButton_, i = dragIndex_;
  pressedButton_ = 0;
  dragIndex_ = -1;
  if (i >= 0) {
    v.controls().endSliderGesture(i);
    // The drag's last frame was coarse: the settled develop and plug-in pass.
    v.ofxPass().settle(v.controls().state().sectionsBypassed);
    v.develop().renderPreview(false);
  } else {
    // fire tests the point itself, so sliding off a button before letting go cancels it.
    v.panelButtons().fire(code, p, mods);
  }
  v.setNeedsRender();
}

void HeskRawPointerRouting::middlePress(QPointF p) {
  HeskZoriVedEditView& v = view_;
  // A middle press is ignored during a slider drag, so the pan can't start in the middle of that
  // edit.
  if (dragIndex_ >= 0 || !HeskRectContains(v.currentLayout().previewRect, p)) return;
  middlePan_.pointerDown(HeskRawPointer{p});
}

void HeskRawPointerRouting::wheel(QPointF p, QPointF pixelDelta, QPointF angleDelta, Qt::KeyboardModifiers mods) {
  HeskZoriVedEditView& v = view_;
  v.cancelCamAnimation();
  const HeskRawLayout L = v.currentLayout();
  const bool precise = !pixelDelta.isNull();
  // A wheel notch (120 eighths of a degree) counts as one line.
  const double lines = angleDelta.y() / 120.0;
  // For panel and list scrolling a notch counts as 10 points, while a trackpad's pixel delta is
  // used as it is.
  const double d = precise ? pixelDelta.y() : 10 * lines;
  if (v.outputProfiles().open()) {
    const QRectF list = v.outputProfiles().profileDropdownRectForLayout(L);
    if (HeskRectContains(list, p)) {
      v.outputProfiles().scrollBy(d, list);
      v.outputProfiles().setHover(v.outputProfiles().profileIndexAtPoint(p, list));
      v.setNeedsRender();
      return;
    }
    // Scrolling outside the open list closes it, and the same event goes on to scroll the panel or
    // move the camera.
    v.outputProfiles().closeDropdown();
    v.setNeedsRender();
  }
  if (HeskRectContains(L.panelRect, p)) {
    // A positive delta lowers the offset: one notch up takes 10 off it. A delta that isn't finite
    // counts as 0, which keeps it out of the stored offset.
    canvas_.setPanelScrollOffset(canvas_.panelScrollOffset() - (std::isfinite(d) ? d : 0));
    return;
  }
  // A plain trackpad scroll pans. With Ctrl, Alt or Meta it zooms, as a wheel notch does with or
  // without them.
  if (precise && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    if (camera_.previewCamera().panBy(pixelDelta.x(), pixelDelta.y(), camera_.previewFrame(L))) v.setNeedsRender();
    return;
  }
  const double dy = precise ? pixelDelta.y() : lines;
  if (dy == 0) return;
  // The exponential makes opposite steps cancel out. One notch gives exp(0.005), about 1.005; a
  // trackpad delta of 20 gives exp(0.1), about 1.105.
  const float factor = std::isfinite(dy) ? float(std::exp(0.005 * dy)) : 1.0f;
  if (camera_.previewCamera().zoomBy(factor, p, camera_.previewFrame(L))) v.setNeedsRender();
}

void HeskRawPointerRouting::pinch(QPointF p, double magnification) {
  HeskZoriVedEditView& v = view_;
  const HeskRawLayout L = v.currentLayout();
  if (!HeskRectContains(L.previewRect, p)) return;
  double factor = 1 + magnification;
  // Keeps the factor positive: a magnification of 0.25 gives 1.25, while -1 would give 0 and is
  // raised to 0.05.
  if (!std::isfinite(factor) || !(factor > 0.05)) factor = 0.05;
  if (camera_.previewCamera().zoomBy(float(factor), p, camera_.previewFrame(L))) v.setNeedsRender();
}

// Returns true only if there was text to clear, so the caller can tell whether a repaint is
// needed.
bool HeskRawPointerRouting::clearProbe() {
  if (probe_.empty()) return false;
  probe_.clear();
  return true;
}

void HeskRawPointerRouting::probe(QPointF p) {
  HeskZoriVedEditView& v = view_;
  const HeskRawLayout L = v.currentLayout();
  std::string text;
  // In crop mode and off the preview the text stays empty, which also clears an earlier reading.
  if (v.toolModes().mode() != HeskRawToolModes::Mode::crop && HeskRectContains(L.previewRect, p)) {
    const HeskDevelopState& s = v.controls().state();
    text = v.session().probe(s.crop, s.cropIsFullFrame(), s.straightenDeg, v.develop().developValues(0), s.preserveHighlights,
                           [&](int cw, int ch) -> std::optional<std::pair<double, double>> {
                             // Turns the pointer into fractions of the picture for the size the
                             // session passes in: with the picture's left at 100 and a width of
                             // 400, x = 200 gives 0.5 of 0.5, that is 0.25. Off the picture there
                             // is no position.
                             const QRectF r = canvas_.pictureRectInPreview(L, QSize(cw, ch));
                             if (!(r.width() > 1) || !HeskRectContains(r, p)) return std::nullopt;
                             return std::pair{(p.x() - r.left()) / r.width(), (p.y() - r.top()) / r.height()};
                           });
  }
  // Moving within pixels that read the same costs no repaint.
  if (text == probe_) return;
  probe_ = std::move(text);
  v.setNeedsRender();
}

}  // namespace brenlow
