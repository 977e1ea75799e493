/*
 * Turns key events of the develop view into calls on its tool modes, camera, develop and host
 * route. A press is matched by key, then by modifiers; a case that declines breaks out of the
 * switch and ends in false. Z and Space work as a pair of events: the press sets a flag in the
 * tool modes' held keys and the release clears it, so both events must arrive here.
 */
#include "Brenlow/camera-raw/HeskRawKeyBindings.h"

#include <QKeyEvent>

#include "Brenlow/camera-raw/HeskRawStatusLine.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"

namespace brenlow {

bool HeskRawKeyBindings::press(QKeyEvent& key) {
  HeskZoriVedEditView& v = view_;
  HeskRawToolModes& m = v.toolModes();
  QKeyEvent* event = &key;
  // The logical key, whatever the keyboard's layout; Ctrl stands for Command.
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool command = mods & Qt::ControlModifier;
  const HeskRawLayout L = v.currentLayout();
  const QPointF centre(double(float(L.previewRect.center().x())), double(float(L.previewRect.center().y())));
  switch (event->key()) {
    case Qt::Key_S:
      // An exact match, so Ctrl+Shift+S and Ctrl+Alt+S are left to the window.
      if (mods != Qt::ControlModifier) break;
      v.develop().saveDevelopedTIFF();
      event->accept();
      return true;
    case Qt::Key_Z:
      // Meta is the Mac's Control: Meta+Z without Ctrl is the window's.
      if (!command && (event->modifiers() & Qt::MetaModifier)) break;
      if (command && !(mods & Qt::AltModifier)) {
        if (mods & Qt::ShiftModifier)
          v.controls().redo();
        else
          v.controls().undo();
      } else if (command) {
        // Ctrl+Alt+Z is neither undo nor the zoom key, so it goes on unaccepted.
        break;
      } else if (!event->isAutoRepeat()) {
        m.heldKeys().z = true;
        // Alt is read once, at the press: it decides the zoom's direction from the modifiers held
        // at that moment.
        m.heldKeys().zoomOut = mods & Qt::AltModifier;
        m.refreshCursor();
      }
      event->accept();
      return true;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      if (!command) break;
      // The zoom is taken about the middle of the preview, and a new frame is asked for only when
      // zoomBy returns true.
      if (camera_.previewCamera().zoomBy(2, centre, camera_.previewFrame(L))) v.setNeedsRender();
      event->accept();
      return true;
    case Qt::Key_Minus:
      if (!command) break;
      if (camera_.previewCamera().zoomBy(0.5f, centre, camera_.previewFrame(L))) v.setNeedsRender();
      event->accept();
      return true;
    case Qt::Key_0:
      if (!command) break;
      v.animateCameraTo(1, 0, 0);
      event->accept();
      return true;
    case Qt::Key_C:
      if (command || (event->modifiers() & Qt::MetaModifier)) break;
      // Repeats are swallowed but not acted on, else holding C would flip crop mode on and off.
      if (!event->isAutoRepeat()) {
        if (m.mode() == HeskRawToolModes::Mode::crop)
          m.cancelCropMode();
        else
          m.enterCropMode();
      }
      event->accept();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (m.mode() != HeskRawToolModes::Mode::crop) break;
      m.commitCrop();
      event->accept();
      return true;
    case Qt::Key_L:
      if (command) break;
      if (!event->isAutoRepeat()) {
        // The crop goes first because the toggle below reads the mode that this call leaves
        // behind.
        m.cancelCropMode();
        m.setMode(m.mode() == HeskRawToolModes::Mode::straighten ? HeskRawToolModes::Mode::zoom : HeskRawToolModes::Mode::straighten);
        m.straighten().cancel();
        m.refreshCursor();
        v.setNeedsRender();
      }
      event->accept();
      return true;
    case Qt::Key_Space:
      // Held, a drag on the preview pans; a tap alone does nothing.
      if (!event->isAutoRepeat() && !m.spaceHeld()) {
        m.heldKeys().space = true;
        m.refreshCursor();
      }
      event->accept();
      return true;
    case Qt::Key_Escape:
      // Escape undoes one level per press: an open profile list, then crop or straighten mode, and
      // the close request only when none of these applied.
      if (v.outputProfiles().closeDropdown()) {
        v.setNeedsRender();
        event->accept();
        return true;
      }
      if (m.mode() == HeskRawToolModes::Mode::crop) {
        m.cancelCropMode();
        event->accept();
        return true;
      }
      if (m.mode() == HeskRawToolModes::Mode::straighten) {
        m.setMode(HeskRawToolModes::Mode::zoom);
        m.straighten().cancel();
        m.refreshCursor();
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
      // The step to another file is held back during a save; the key is still accepted, so the
      // window does not act on it either.
      if (v.session().saving()) {
        status_.hold("Saving…");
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
  HeskRawToolModes& m = v.toolModes();
  QKeyEvent* event = &key;
  // A held key can send repeated release events; taking one for the real release would end the
  // hold early.
  if (event->isAutoRepeat()) return false;
  // Modifiers are not looked at, so Z ends its hold even if Ctrl went down meanwhile. The release
  // after Ctrl+Z finds no flag set and passes on.
  if (event->key() == Qt::Key_Z && m.zKeyDown()) {
    m.heldKeys().z = false;
    m.disarmZoomMode();
    event->accept();
    return true;
  }
  if (event->key() == Qt::Key_Space && m.spaceHeld()) {
    m.heldKeys().space = false;
    m.refreshCursor();
    event->accept();
    return true;
  }
  return false;
}

}  // namespace brenlow
