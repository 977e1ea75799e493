/*
 * Passes Qt's typing, key, focus and show events to a WexoStdNumberField and copies the model's
 * text back with show_text. Most handlers call the model first and then show its text; typing only
 * goes in. The model asks back through two callbacks that the constructor puts into its config.
 */
#include "Brenlow/dialogs/kit/WexoStdNumberFieldWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <cmath>

#include "Brenlow/controls/WexoNumericFieldEditing+Monitors.h"

namespace brenlow {

WexoStdNumberFieldWidget::WexoStdNumberFieldWidget(WexoStdNumberField::Config config, QWidget* parent)
    : QLineEdit(parent) {
  marker_ = new WexoNumericFieldMarkerView(this);
  // No value means that the field is not its window's focus widget. That test still holds while
  // another window is active, which is why inKeyWindow is a separate question.
  config.liveEditorText = [this]() -> std::optional<std::string> {
    if (!window() || window()->focusWidget() != this) return std::nullopt;
    return text().toStdString();
  };
  config.inKeyWindow = [this] { return window() && window()->isActiveWindow(); };
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setFixedWidth(static_cast<int>(std::lround(config.width)));
  setAccessibleName(QString::fromStdString(config.title));
  // The config is moved away here, so the callbacks are set and the width and title read before
  // this line.
  model_ = std::make_unique<WexoStdNumberField>(std::move(config));
  // show_text is not called here, so the text is not rewritten under the user's caret.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) { model_->textChanged(typed.toStdString()); });
  connect(this, &QLineEdit::returnPressed, this, [this] {
    model_->submit();
    show_text();
  });
}

WexoStdNumberFieldWidget::~WexoStdNumberFieldWidget() = default;

void WexoStdNumberFieldWidget::show_text() {
  QString shown = QString::fromStdString(model_->text());
  // Skipping equal text keeps the caret and selection. setText does not emit textEdited, so
  // nothing returns to the model as typing.
  if (text() != shown) setText(shown);
}

void WexoStdNumberFieldWidget::boundValueChanged() {
  model_->boundValueChanged();
  show_text();
}

void WexoStdNumberFieldWidget::externalEdit() {
  model_->externalEdit();
  show_text();
}

bool WexoStdNumberFieldWidget::event(QEvent* event) {
  // Escape and the arrows are the field's even where a window shortcut has them.
  if (event->type() == QEvent::ShortcutOverride) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Up || key == Qt::Key_Down) {
      // Accepting the override makes Qt deliver the key as an ordinary press, which keyPressEvent
      // then handles, instead of firing the shortcut.
      event->accept();
      return true;
    }
  }
  return QLineEdit::event(event);
}

void WexoStdNumberFieldWidget::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      // The model gets the means to drop focus as a callback. If it runs while the field has
      // focus, focusOutEvent calls focusLost before escape has returned.
      model_->escape([this] { clearFocus(); });
      show_text();
      event->accept();
      return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // Merges the keyboard's present state with the event's own, so a modifier reported by either
      // one counts.
      Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers() | event->modifiers();
      model_->arrow(event->key() == Qt::Key_Up, mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::AltModifier));
      show_text();
      event->accept();
      return;
    }
    default:
      QLineEdit::keyPressEvent(event);
  }
}

void WexoStdNumberFieldWidget::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // The window coming back to the front, or a menu closing, is no new editing.
  if ((event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) && model_->editing())
    return;
  // Also reached for those two reasons when no editing was under way, as when activating the
  // window first focuses the field.
  model_->focusGained();
  show_text();
}

void WexoStdNumberFieldWidget::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // The field keeps its window's focus while another window or a menu is in front.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
  // Skipped by the return above, which leaves the model's editing state for focusInEvent to find
  // when focus comes back.
  model_->focusLost();
  show_text();
}

void WexoStdNumberFieldWidget::showEvent(QShowEvent* event) {
  QLineEdit::showEvent(event);
  if (showing_) return;
  // Never reset, so appeared and the initial focus belong to the first show and are not repeated
  // after a hide.
  showing_ = true;
  model_->appeared();
  show_text();
  if (model_->config().focusOnAppear) {
    QPointer<WexoStdNumberFieldWidget> self(this);
    // Takes focus on a later pass of the event loop, once this show event is done, and does
    // nothing if the field has been deleted by then.
    QTimer::singleShot(0, this, [self] {
      if (self) self->setFocus(Qt::OtherFocusReason);
    });
  }
}

void WexoStdNumberFieldWidget::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  if (marker_) {
    marker_->setGeometry(rect());
    marker_->lower();
  }
}

}  // namespace brenlow
