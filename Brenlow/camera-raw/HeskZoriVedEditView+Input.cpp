#include "Brenlow/camera-raw/HeskZoriVedEditView.h"

// The develop view's pointer, wheel, pinch and keys: which tool or panel
// element a press goes to, the panel's own drags and buttons, the pixel
// probe and the key bindings.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <utility>

#include "Brenlow/camera-raw/HeskDevelopValues.h"
#include "Brenlow/camera-raw/HeskSliderValues.h"
#include "SkiaBridge/camera-raw/camera_raw_preview_sources.h"
#include "raw/raw_engine.h"

namespace brenlow {

namespace raw = korvi::raw;

void HeskZoriVedEditView::pointerPress(QPointF p, int clicks, Qt::KeyboardModifiers mods) {
  cancelCamAnimation();
  lastMouse_ = p;
  const HeskRawLayout L = currentLayout();
  gesture_ = nullptr;
  if (profiles_.open()) return pressOnOpenProfileList(p, L);
  // A button shows pressed until the release fires it.
  const auto press = [this](int code) {
    pressedButton_ = code;
    setNeedsRender();
  };
  const bool inPanel = HeskRectContains(L.panelRect, p);
  const HeskRawPointer pointer{p, clicks, bool(mods & Qt::AltModifier)};
  if (mode_ == Mode::straighten && HeskRectContains(L.previewRect, p)) {
    straighten_.pointerDown(pointer);
    gesture_ = &straighten_;
    return;
  }
  if ((spaceHeld_ || (mode_ == Mode::pan && !zKeyDown_)) && !inPanel) {
    handPan_.pointerDown(pointer);
    gesture_ = &handPan_;
    return;
  }
  if (mode_ == Mode::crop && HeskRectContains(L.previewRect, p)) {
    // A double click commits, which leaves crop mode: the gesture is the
    // tool's only while the mode lasts.
    crop_.pointerDown(pointer);
    if (mode_ == Mode::crop) gesture_ = &crop_;
    return;
  }
  if (!inPanel) {
    zoomOptionDown_ = mods & Qt::AltModifier;
    camera_.beginScrub(p, cameraFrame(L));
    return;
  }
  if (HeskRectContains(L.scrollTrack, p)) {
    panelScrollBar_.pressOn(pointer, L);
    gesture_ = &panelScrollBar_;
    return;
  }
  if (HeskRectContains(L.sectionHeaders[kHeskVectorscope], p)) return press(HeskHitSmallButton(L, p));
  for (int i = 0; i < 3; ++i)
    if (HeskRectContains(HeskHeaderToolRect(L, i), p)) return press(25 + i);
  if (HeskRectContains(HeskHeaderPresetRect(L, appliedPreset_, font()), p)) return press(20);
  for (const HeskFooterButton& b : HeskFooterButtons(L, panelPaintState()))
    if (b.code != 0 && HeskRectContains(b.rect, p)) return press(b.code);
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
      dragIndex_ = -1;
      controls_.resetSliderRow(i);
    } else {
      dragIndex_ = i;
      controls_.beginSliderGesture();
      const QRectF& track = L.sliderTracks[std::size_t(i)];
      // A slider's drag develops on the coarse road; the release settles it.
      interactive_ = true;
      controls_.setSliderLive(i, HeskValueForSlider(i, float(p.x()), float(track.left()), float(track.right())));
      interactive_ = false;
    }
    setNeedsRender();
    return;
  }
}

void HeskZoriVedEditView::pressOnOpenProfileList(QPointF p, const HeskRawLayout& L) {
  const int row = profiles_.profileIndexAtPoint(p, profiles_.profileDropdownRectForLayout(L));
  profiles_.closeDropdown();
  setNeedsRender();
  if (row < 0) return;
  const int before = profiles_.selectedIndex();
  profiles_.selectProfileIndex(row);
  if (profiles_.selectedIndex() == before) return;
  // A new output is a develop change like any other: the preset no longer
  // describes it.
  if (!appliedPreset_.empty()) appliedPreset_.clear();
  heskHostAdjustmentsChanged();
}

void HeskZoriVedEditView::pointerHover(QPointF p) {
  if (!profiles_.open()) return updateProbeAt(p);
  if (profiles_.setHover(profiles_.profileIndexAtPoint(p, profiles_.profileDropdownRectForLayout(currentLayout()))))
    setNeedsRender();
}

void HeskZoriVedEditView::pointerDrag(QPointF p) {
  const HeskRawLayout L = currentLayout();
  if (gesture_ && gesture_->active()) {
    gesture_->pointerDragged(p);
  } else if (camera_.scrubActive()) {
    if (camera_.dragScrub(p, zoomToolOwnsPreview(), cameraFrame(L))) setNeedsRender();
  } else if (dragIndex_ >= 0) {
    const QRectF& track = L.sliderTracks[std::size_t(dragIndex_)];
    interactive_ = true;
    controls_.setSliderLive(dragIndex_,
                            HeskValueForSlider(dragIndex_, float(p.x()), float(track.left()), float(track.right())));
    interactive_ = false;
  }
  lastMouse_ = p;
}

void HeskZoriVedEditView::pointerRelease(QPointF p, Qt::KeyboardModifiers mods) {
  const HeskRawLayout L = currentLayout();
  if (HeskRawTool* tool = std::exchange(gesture_, nullptr); tool && tool->active()) {
    tool->pointerUp(p);
    return;
  }
  if (camera_.scrubActive()) {
    if (camera_.endScrub(p, 1, mods & Qt::AltModifier, rasterWidth_, cameraFrame(L))) setNeedsRender();
    return;
  }
  const int code = pressedButton_, i = dragIndex_;
  pressedButton_ = 0;
  dragIndex_ = -1;
  if (i >= 0) {
    controls_.endSliderGesture(i);
    // The drag's last frame was coarse: the settled develop and plug-in pass.
    ofx_->settle(controls_.state().sectionsBypassed);
    renderPreview();
  } else {
    fireButton(code, p, mods);
  }
  setNeedsRender();
}

void HeskZoriVedEditView::fireButton(int code, QPointF p, Qt::KeyboardModifiers mods) {
  const HeskRawLayout L = currentLayout();
  double slop = 0;
  // The header's preset label is as wide as its text.
  const QRectF element = code == 20 ? HeskHeaderPresetRect(L, appliedPreset_, font()) : HeskButtonRect(L, code, &slop);
  if (code == 0 || !HeskRectContains(element, p, slop)) return;
  const bool alt = mods & Qt::AltModifier;
  if (code >= 25 && code <= 27) {
    static constexpr const char* kTools[3] = {"zoom", "crop", "straighten"};
    const std::string tool = kTools[code - 25];
    armTool(tool == activeToolID() && tool != "zoom" ? std::string("zoom") : tool);
  } else if (code == 4) {
    profiles_.toggleOpen(L);
  } else if (code == 12) {
    cmykDebug_ = (cmykDebug_ + (alt ? 7 : 9)) % 8;
    renderPreview();
  } else if (code == 22) {
    // Alt-click clears the curves; a click asks the host for its palette.
    if (alt)
      controls_.clearHSLCurves();
    else
      heskHostOpenHSLCurves();
  } else if (code >= 46 && code <= 54) {
    applyCropPreset(code - 46);
  } else if (code == 55) {
    swapCropAspect();
  } else if (code >= 32 && code < 32 + kHeskPanelSections) {
    toggleSectionEye(code - 32);
  } else if (code >= 60 && code < 60 + kHeskPanelSections) {
    toggleSection(code - 60);
  } else if (code == 2 || code == 6 || code == 29) {
    // Drawn disabled while saving or with nothing shown.
    const HeskPanelPaintState state = panelPaintState();
    if (state.saving || !state.displayImage) return;
    if (code == 29) {
      if (onSaveAlias) onSaveAlias();
    } else if (code == 2 && !heskHostPrimaryActionTitle().empty() && heskHostPrimaryAction()) {
      // The host's own primary action stands for the save.
    } else {
      saveDevelopedInMode(code == 6 ? 2 : 0);
    }
  } else if (code == 3) {
    requestClose();
  } else if (code == 30) {
    if (onCancel)
      onCancel();
    else
      requestClose();
  } else if (code == 1) {
    cancelCropMode();
    crop_.freeAspect();
    controls_.pressButton(1);
  } else if (code == 115 && mode_ == Mode::crop) {
    crop_.resetEdits();
  } else if (code == 115) {
    crop_.freeAspect();
    controls_.pressButton(115);
  } else if (code == 18 || code == 20) {
    heskHostChoosePreset();
  } else if (code == 10) {
    // Alt removes the table; a plain click, or Alt with none, opens the menu.
    const HeskDevelopState& st = controls_.state();
    if (alt && (!st.lutPath.empty() || !st.lutName.empty()))
      controls_.setLUT({}, {}, {});
    else
      heskHostChooseLUT();
  } else if (code >= 14 && code <= 17) {
    fireOFXButton(code, alt);
  } else if (code == 19) {
    controls_.toggleLUTEnabled();
  } else if (code == 13) {
    controls_.stepLUTDomain(alt);
  } else if (code == 45) {
    // Alt goes back to the automatic match; a plain click opens the menu.
    if (alt)
      controls_.chooseLensProfileAsStep("", false);
    else
      heskHostChooseLens();
  } else if (code == 56) {
    if (mode_ == Mode::crop)
      commitCrop();
    else
      enterCropMode();
  } else {
    controls_.pressButton(code);
  }
}

void HeskZoriVedEditView::fireOFXButton(int code, bool alt) {
  const bool plugin = !ofx_->identifier().empty();
  const auto changed = [this] {
    // The applied preset no longer describes the develop.
    if (!appliedPreset_.empty()) appliedPreset_.clear();
    heskHostAdjustmentsChanged();
    setNeedsRender();
  };
  if (code == 14) {
    if (alt && plugin) {
      setOFXPlugin({}, nlohmann::json());
      changed();
    } else {
      heskHostChooseOFX();
    }
  } else if (code == 15) {
    if (plugin) heskHostOpenOFXParams();
  } else if (code == 16) {
    if (!plugin || !heskHostOpenOFXParams()) heskHostChooseOFX();
  } else if (code == 17 && plugin) {
    ofx_->setEnabled(!ofx_->enabled());
    ofx_->schedule(controls_.state().sectionsBypassed);
    changed();
  }
}

void HeskZoriVedEditView::pointerMiddlePress(QPointF p) {
  if (dragIndex_ >= 0 || !HeskRectContains(currentLayout().previewRect, p)) return;
  middlePan_.pointerDown(HeskRawPointer{p});
}

void HeskZoriVedEditView::pointerMiddleDrag(QPointF p) { middlePan_.pointerDragged(p); }

void HeskZoriVedEditView::pointerMiddleRelease() { middlePan_.pointerUp({}); }

void HeskZoriVedEditView::wheelAt(QPointF p, QPointF pixelDelta, QPointF angleDelta, Qt::KeyboardModifiers mods) {
  cancelCamAnimation();
  const HeskRawLayout L = currentLayout();
  const bool precise = !pixelDelta.isNull();
  // A wheel notch (120 eighths of a degree) counts as one line.
  const double lines = angleDelta.y() / 120.0;
  const double d = precise ? pixelDelta.y() : 10 * lines;
  if (profiles_.open()) {
    const QRectF list = profiles_.profileDropdownRectForLayout(L);
    if (HeskRectContains(list, p)) {
      profiles_.scrollBy(d, list);
      profiles_.setHover(profiles_.profileIndexAtPoint(p, list));
      setNeedsRender();
      return;
    }
    profiles_.closeDropdown();
    setNeedsRender();
  }
  if (HeskRectContains(L.panelRect, p)) {
    panelScroll_ -= std::isfinite(d) ? d : 0;
    panelScrolled();
    return;
  }
  if (precise && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    if (camera_.panBy(pixelDelta.x(), pixelDelta.y(), cameraFrame(L))) setNeedsRender();
    return;
  }
  const double dy = precise ? pixelDelta.y() : lines;
  if (dy == 0) return;
  const float factor = std::isfinite(dy) ? float(std::exp(0.005 * dy)) : 1.0f;
  if (camera_.zoomBy(factor, p, cameraFrame(L))) setNeedsRender();
}

void HeskZoriVedEditView::pinchAt(QPointF p, double magnification) {
  const HeskRawLayout L = currentLayout();
  if (!HeskRectContains(L.previewRect, p)) return;
  double factor = 1 + magnification;
  if (!std::isfinite(factor) || !(factor > 0.05)) factor = 0.05;
  if (camera_.zoomBy(float(factor), p, cameraFrame(L))) setNeedsRender();
}

void HeskZoriVedEditView::updateProbeAt(QPointF p) {
  const HeskRawLayout L = currentLayout();
  std::string text;
  raw::HeskImageRef source;
  std::shared_ptr<const raw::HeskLensCorrection> lens;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    source = shared_->full;
    lens = shared_->lens;
  }
  if (source && mode_ != Mode::crop && HeskRectContains(L.previewRect, p)) {
    const int w = source->width(), h = source->height();
    // The crop's pixel window, rounded as the crop rounds it.
    const std::array<float, 4>& crop = controls_.state().crop;
    int x0 = 0, y0 = 0, cw = w, ch = h;
    if (!controls_.state().cropIsFullFrame()) {
      x0 = std::clamp(int(std::lround(crop[0] * float(w))), 0, w - 1);
      y0 = std::clamp(int(std::lround(crop[1] * float(h))), 0, h - 1);
      cw = std::max(std::min(int(std::lround(crop[2] * float(w))), w), x0 + 1) - x0;
      ch = std::max(std::min(int(std::lround(crop[3] * float(h))), h), y0 + 1) - y0;
    }
    const QRectF r = imageRectInPreview(L, cw, ch);
    if (r.width() > 1 && HeskRectContains(r, p)) {
      double u = x0 + (p.x() - r.left()) / r.width() * cw, v = y0 + (p.y() - r.top()) / r.height() * ch;
      // A straightened picture is probed through the turn, on the raster
      // before it: turning the whole raster for one pixel would stall the
      // pointer.
      if (const double deg = controls_.state().straightenDeg; std::abs(deg) >= 0.05) {
        const double a = std::abs(deg) * std::numbers::pi / 180, t = deg * std::numbers::pi / 180;
        const double scale = std::max((w * std::cos(a) + h * std::sin(a)) / w, (w * std::sin(a) + h * std::cos(a)) / h);
        const double c = std::cos(t) / scale, s = std::sin(t) / scale, dx = u - w / 2.0, dy = v - h / 2.0;
        u = w / 2.0 + c * dx + s * dy;
        v = h / 2.0 - s * dx + c * dy;
      }
      const int column = std::clamp(int(u), 0, w - 1), row = std::clamp(int(v), 0, h - 1);
      std::vector<std::uint16_t> halves;
      int pw = 0, ph = 0;
      // The develop's order: lens, straighten, crop; only this pixel is corrected.
      const raw::HeskImageRef pixel = lens ? raw::HeskLensCorrectedPixel(source, *lens, column, row)
                                           : raw::HeskImage::subset(source, column, row, 1, 1);
      if (pixel && raw::HeskDevelopToHalfFloat(pixel, developValues(0),
                                               controls_.state().preserveHighlights, &halves, &pw, &ph) &&
          pw == 1 && ph == 1 && halves.size() >= 3) {
        int c[3];
        for (int k = 0; k < 3; ++k)
          c[k] = int(std::lround(std::clamp(raw::HeskHalfToFloat(halves[std::size_t(k)]), 0.0f, 1.0f) * 255));
        text = "R " + std::to_string(c[0]) + "  G " + std::to_string(c[1]) + "  B " + std::to_string(c[2]);
      }
    }
  }
  if (text == probe_) return;
  probe_ = std::move(text);
  setNeedsRender();
}

void HeskZoriVedEditView::keyPressEvent(QKeyEvent* event) {
  // The logical key, whatever the keyboard's layout; Ctrl stands for Command.
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool command = mods & Qt::ControlModifier;
  const HeskRawLayout L = currentLayout();
  const QPointF centre(double(float(L.previewRect.center().x())), double(float(L.previewRect.center().y())));
  switch (event->key()) {
    case Qt::Key_S:
      if (mods != Qt::ControlModifier) break;
      saveDevelopedTIFF();
      event->accept();
      return;
    case Qt::Key_Z:
      // Meta is the Mac's Control: Meta+Z without Ctrl is the window's.
      if (!command && (event->modifiers() & Qt::MetaModifier)) break;
      if (command && !(mods & Qt::AltModifier)) {
        if (mods & Qt::ShiftModifier)
          controls_.redo();
        else
          controls_.undo();
      } else if (command) {
        break;
      } else if (!event->isAutoRepeat()) {
        zKeyDown_ = true;
        zoomOptionDown_ = mods & Qt::AltModifier;
        refreshCursor();
      }
      event->accept();
      return;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      if (!command) break;
      if (camera_.zoomBy(2, centre, cameraFrame(L))) setNeedsRender();
      event->accept();
      return;
    case Qt::Key_Minus:
      if (!command) break;
      if (camera_.zoomBy(0.5f, centre, cameraFrame(L))) setNeedsRender();
      event->accept();
      return;
    case Qt::Key_0:
      if (!command) break;
      animateCameraTo(1, 0, 0);
      event->accept();
      return;
    case Qt::Key_C:
      if (command || (event->modifiers() & Qt::MetaModifier)) break;
      if (!event->isAutoRepeat()) {
        if (mode_ == Mode::crop)
          cancelCropMode();
        else
          enterCropMode();
      }
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (mode_ != Mode::crop) break;
      commitCrop();
      event->accept();
      return;
    case Qt::Key_L:
      if (command) break;
      if (!event->isAutoRepeat()) {
        cancelCropMode();
        mode_ = mode_ == Mode::straighten ? Mode::zoom : Mode::straighten;
        straighten_.cancel();
        refreshCursor();
        setNeedsRender();
      }
      event->accept();
      return;
    case Qt::Key_Space:
      // Held, a drag on the preview pans; a tap alone does nothing.
      if (!event->isAutoRepeat() && !spaceHeld_) {
        spaceHeld_ = true;
        refreshCursor();
      }
      event->accept();
      return;
    case Qt::Key_Escape:
      if (profiles_.closeDropdown()) {
        setNeedsRender();
        event->accept();
        return;
      }
      if (mode_ == Mode::crop) {
        cancelCropMode();
        event->accept();
        return;
      }
      if (mode_ == Mode::straighten) {
        mode_ = Mode::zoom;
        straighten_.cancel();
        refreshCursor();
        setNeedsRender();
        event->accept();
        return;
      }
      requestClose();
      event->accept();
      return;
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (!heskHostCanNavigate()) break;
      if (saving_) {
        status_ = "Saving…";
        ++statusToken_;
        setNeedsRender();
      } else {
        heskHostNavigate(event->key() == Qt::Key_Left ? -1 : 1);
      }
      event->accept();
      return;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

void HeskZoriVedEditView::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  if (event->key() == Qt::Key_Z && zKeyDown_) {
    zKeyDown_ = false;
    disarmZoomMode();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Space && spaceHeld_) {
    spaceHeld_ = false;
    refreshCursor();
    event->accept();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void HeskZoriVedEditView::focusOutEvent(QFocusEvent* event) {
  zKeyDown_ = false;
  spaceHeld_ = false;
  handPan_.cancel();
  disarmZoomMode();
  QWidget::focusOutEvent(event);
}

void HeskZoriVedEditView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() == Qt::LeftButton) {
    pointerPress(event->position(), 1, event->modifiers());
  } else if (event->button() == Qt::MiddleButton && HeskRectContains(currentLayout().previewRect, event->position())) {
    pointerMiddlePress(event->position());
  } else {
    QWidget::mousePressEvent(event);
  }
}

void HeskZoriVedEditView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  pointerPress(event->position(), 2, event->modifiers());
  // A double-click on the preview fits, as its release with two clicks does.
  if (camera_.scrubActive()) {
    if (camera_.endScrub(event->position(), 2, false, rasterWidth_, cameraFrame(currentLayout()))) setNeedsRender();
  }
}

void HeskZoriVedEditView::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    pointerDrag(event->position());
  } else if (middlePan_.active()) {
    pointerMiddleDrag(event->position());
  } else {
    pointerHover(event->position());
  }
}

void HeskZoriVedEditView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pointerRelease(event->position(), event->modifiers());
  } else if (event->button() == Qt::MiddleButton && middlePan_.active()) {
    pointerMiddleRelease();
  } else {
    QWidget::mouseReleaseEvent(event);
  }
}

std::filesystem::path HeskZoriVedEditView::droppedDevelopFile(const QList<QUrl>& urls) {
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
    if (suffix == "xmp" || suffix == "acr") return url.toLocalFile().toStdString();
  }
  return {};
}

void HeskZoriVedEditView::dragEnterEvent(QDragEnterEvent* event) {
  if (onXMPFileDropped && event->mimeData()->hasUrls() && !droppedDevelopFile(event->mimeData()->urls()).empty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void HeskZoriVedEditView::dropEvent(QDropEvent* event) {
  const std::filesystem::path file =
      event->mimeData()->hasUrls() ? droppedDevelopFile(event->mimeData()->urls()) : std::filesystem::path();
  if (!onXMPFileDropped || file.empty()) return event->ignore();
  event->acceptProposedAction();
  onXMPFileDropped(file);
}

void HeskZoriVedEditView::leaveEvent(QEvent* event) {
  if (profiles_.open() && profiles_.setHover(-1)) setNeedsRender();
  if (!probe_.empty()) {
    probe_.clear();
    setNeedsRender();
  }
  QWidget::leaveEvent(event);
}

void HeskZoriVedEditView::wheelEvent(QWheelEvent* event) {
  wheelAt(event->position(), QPointF(event->pixelDelta()), QPointF(event->angleDelta()), event->modifiers());
  event->accept();
}

bool HeskZoriVedEditView::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      pinchAt(gesture->position(), gesture->value());
      return true;
    }
  }
  return QWidget::event(event);
}

}  // namespace brenlow
