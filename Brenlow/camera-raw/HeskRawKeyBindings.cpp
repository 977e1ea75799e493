#include "Brenlow/camera-raw/HeskRawKeyBindings.h"

#include <QKeyEvent>

#include "Brenlow/camera-raw/HeskZoriVedEditView.h"

namespace brenlow {

bool HeskRawKeyBindings::press(QKeyEvent& key) {
  HeskZoriVedEditView& v = view_;
  QKeyEvent* event = &key;
  // The logical key, whatever the keyboard's layout; Ctrl stands for Command.
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool command = mods & Qt::ControlModifier;
  const HeskRawLayout L = v.currentLayout();
  const QPointF centre(double(float(L.previewRect.center().x())), double(float(L.previewRect.center().y())));
  switch (event->key()) {
    case Qt::Key_S:
      if (mods != Qt::ControlModifier) break;
      v.saveDevelopedTIFF();
      event->accept();
      return true;
    case Qt::Key_Z:
      // Meta is the Mac's Control: Meta+Z without Ctrl is the window's.
      if (!command && (event->modifiers() & Qt::MetaModifier)) break;
      if (command && !(mods & Qt::AltModifier)) {
        if (mods & Qt::ShiftModifier)
          v.controls_.redo();
        else
          v.controls_.undo();
      } else if (command) {
        break;
      } else if (!event->isAutoRepeat()) {
        v.zKeyDown_ = true;
        v.zoomOptionDown_ = mods & Qt::AltModifier;
        v.refreshCursor();
      }
      event->accept();
      return true;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      if (!command) break;
      if (v.camera_.zoomBy(2, centre, v.cameraFrame(L))) v.setNeedsRender();
      event->accept();
      return true;
    case Qt::Key_Minus:
      if (!command) break;
      if (v.camera_.zoomBy(0.5f, centre, v.cameraFrame(L))) v.setNeedsRender();
      event->accept();
      return true;
    case Qt::Key_0:
      if (!command) break;
      v.animateCameraTo(1, 0, 0);
      event->accept();
      return true;
    case Qt::Key_C:
      if (command || (event->modifiers() & Qt::MetaModifier)) break;
      if (!event->isAutoRepeat()) {
        if (v.mode_ == HeskZoriVedEditView::Mode::crop)
          v.cancelCropMode();
        else
          v.enterCropMode();
      }
      event->accept();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (v.mode_ != HeskZoriVedEditView::Mode::crop) break;
      v.commitCrop();
      event->accept();
      return true;
    case Qt::Key_L:
      if (command) break;
      if (!event->isAutoRepeat()) {
        v.cancelCropMode();
        v.mode_ = v.mode_ == HeskZoriVedEditView::Mode::straighten ? HeskZoriVedEditView::Mode::zoom : HeskZoriVedEditView::Mode::straighten;
        v.straighten_.cancel();
        v.refreshCursor();
        v.setNeedsRender();
      }
      event->accept();
      return true;
    case Qt::Key_Space:
      // Held, a drag on the preview pans; a tap alone does nothing.
      if (!event->isAutoRepeat() && !v.spaceHeld_) {
        v.spaceHeld_ = true;
        v.refreshCursor();
      }
      event->accept();
      return true;
    case Qt::Key_Escape:
      if (v.profiles_.closeDropdown()) {
        v.setNeedsRender();
        event->accept();
        return true;
      }
      if (v.mode_ == HeskZoriVedEditView::Mode::crop) {
        v.cancelCropMode();
        event->accept();
        return true;
      }
      if (v.mode_ == HeskZoriVedEditView::Mode::straighten) {
        v.mode_ = HeskZoriVedEditView::Mode::zoom;
        v.straighten_.cancel();
        v.refreshCursor();
        v.setNeedsRender();
        event->accept();
        return true;
      }
      v.requestClose();
      event->accept();
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (!v.heskHostCanNavigate()) break;
      if (v.session_->saving()) {
        v.status_ = "Saving…";
        ++v.statusToken_;
        v.setNeedsRender();
      } else {
        v.heskHostNavigate(event->key() == Qt::Key_Left ? -1 : 1);
      }
      event->accept();
      return true;
    default:
      break;
  }
  return false;
}

bool HeskRawKeyBindings::release(QKeyEvent& key) {
  HeskZoriVedEditView& v = view_;
  QKeyEvent* event = &key;
  if (event->isAutoRepeat()) return false;
  if (event->key() == Qt::Key_Z && v.zKeyDown_) {
    v.zKeyDown_ = false;
    v.disarmZoomMode();
    event->accept();
    return true;
  }
  if (event->key() == Qt::Key_Space && v.spaceHeld_) {
    v.spaceHeld_ = false;
    v.refreshCursor();
    event->accept();
    return true;
  }
  return false;
}

}  // namespace brenlow
