/*
 * Shared pieces for numeric fields built around a line edit: its font and see-through background,
 * the rounded box behind it, and the routing of its keys and focus changes to callbacks. The
 * watcher given to the styling function is expected to pass the field's events on to the routing
 * function.
 */
#include "Brenlow/controls/numeric_field_parts.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace brenlow {

void style_numeric_text_field(QLineEdit* field, QObject* watcher) {
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(11);
  field->setFont(mono);
  QPalette clear = field->palette();
  // Lets the box and whatever else is painted behind the field show through.
  clear.setColor(QPalette::Base, Qt::transparent);
  field->setPalette(clear);
  field->installEventFilter(watcher);
}

void paint_numeric_field_box(QWidget* field) {
  QPainter painter(field);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset centres the 1-pixel outline on whole pixels, so it is sharp and not cut
  // off at the edges.
  const QRectF box = QRectF(field->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(field->palette().color(QPalette::Mid), 1));
  painter.setBrush(field->palette().color(QPalette::Base));
  painter.drawRoundedRect(box, 3, 3);
}

// Returning true keeps a handled key from the line edit; other keys go on to it as usual.
bool numeric_field_event(QEvent* event, const NumericFieldKeys& keys) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
          keys.step(key->key() == Qt::Key_Up ? +1 : -1, key->modifiers());
          return true;
        case Qt::Key_Escape:
          keys.revert();
          return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
          keys.submit();
          return true;
        default: return false;
      }
    }
    // The focus callbacks only listen: the line edit must still get these events to manage its
    // caret.
    case QEvent::FocusIn: keys.focus_in(); return false;
    case QEvent::FocusOut: keys.focus_out(); return false;
    default: return false;
  }
}

}  // namespace brenlow
