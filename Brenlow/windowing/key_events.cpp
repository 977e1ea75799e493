/*
 * Translates a Qt key press for the routing rules: named keys get their own value, printable ASCII
 * keys only characters, and modifiers become flags.
 */
#include "Brenlow/windowing/key_events.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace brenlow {

WexoKeyEvent wexo_key_event(const QKeyEvent& event) {
  WexoKeyEvent e;
  switch (event.key()) {
    case Qt::Key_Escape:
      e.key = WexoKey::escape;
      e.characters = "\x1b";
      break;
    case Qt::Key_Return:
      e.key = WexoKey::return_key;
      break;
    case Qt::Key_Enter:
      e.key = WexoKey::keypad_enter;
      break;
    case Qt::Key_Backspace:
      e.key = WexoKey::delete_backward;
      break;
    case Qt::Key_Delete:
      e.key = WexoKey::delete_forward;
      break;
    default:
      if (event.key() >= Qt::Key_Space && event.key() <= Qt::Key_AsciiTilde) {
        // Built from the key code, not the typed text: Ctrl+S types a control character but still
        // gives "s" here, and Shift+S gives "s" too.
        e.characters = QKeySequence(event.key()).toString().toLower().toStdString();
      }
      break;
  }
  const Qt::KeyboardModifiers m = event.modifiers();
  e.shift = m & Qt::ShiftModifier;
  e.command = m & Qt::ControlModifier;
  e.option = m & Qt::AltModifier;
  e.control = m & Qt::MetaModifier;
  return e;
}

}  // namespace brenlow
