/*
 * Runs one text field from begin, through its key and focus events, to end. Return, Escape, loss
 * of focus and a new begin all leave through end, which detaches the field, reports a commit if
 * there is one, then calls onEnded. field_ also serves as the editing flag.
 */
#include "Brenlow/views/adjust_inline_editor.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace brenlow {

AdjInlineEditor::AdjInlineEditor(QWidget* host) : QObject(host), host_(host) {}

AdjInlineEditor::~AdjInlineEditor() = default;

void AdjInlineEditor::begin(double x, double y, double w, double h, const std::string& text, double fontSize) {
  // Commits an edit still open and fires its onEnded, so state that onEnded clears must be set
  // after begin.
  end(true);
  auto* field = new QLineEdit(host_);
  field->setGeometry(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
  field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont font = field->font();
  font.setPointSizeF(fontSize);
  field->setFont(font);
  field->setText(QString::fromStdString(text));
  field->installEventFilter(this);
  field_ = field;
  field->show();
  field->setFocus(Qt::OtherFocusReason);
  field->selectAll();
}

std::string AdjInlineEditor::text() const { return field_ ? field_->text().toStdString() : std::string(); }

void AdjInlineEditor::setText(const std::string& text) {
  if (field_) field_->setText(QString::fromStdString(text));
}

void AdjInlineEditor::end(bool commit) {
  if (!field_ || ending_) return;
  ending_ = true;
  const QString typed = field_->text().trimmed();
  QLineEdit* field = field_;
  // Hiding a focused field takes its focus; with field_ cleared and the filter removed first, that
  // event cannot commit an edit Escape has dropped.
  field_ = nullptr;
  field->removeEventFilter(this);
  field->hide();
  // end can run inside the field's own event delivery, so deletion waits for the event loop.
  field->deleteLater();
  // Blank text is not committed, but onEnded still follows.
  if (commit && !typed.isEmpty() && onCommit) onCommit(typed.toStdString());
  ending_ = false;
  if (onEnded) onEnded();
}

bool AdjInlineEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched != field_) return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::FocusOut) {
    end(true);
    // Lets the line edit do its own focus-out handling as well.
    return false;
  }
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Escape: end(false); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: end(true); return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (onStep) setText(onStep(key->key() == Qt::Key_Up ? 1 : -1, key->modifiers() & Qt::ShiftModifier, text()));
      return true;
    default: return QObject::eventFilter(watched, event);
  }
}

}  // namespace brenlow
