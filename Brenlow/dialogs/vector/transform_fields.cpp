/*
 * Provides two number fields that keep no number of their own and reach the model through
 * closures. WexoUnitTextField writes on a commit and then shows the model's value again;
 * WexoTransformNumField writes while the user types and takes its text from the model only once.
 * They also treat Return in opposite ways, which decides whether the key travels on to the dialog.
 */
#include "Brenlow/dialogs/vector/transform_fields.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace brenlow {

namespace {

bool is_field_return(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }

}  // namespace

// The field rules take a single char, so a mark that is longer or outside ASCII falls back to the
// full stop: a comma stays a comma, while the Arabic mark U+066B gives '.'.
char locale_decimal_mark() {
  const QString mark = QLocale().decimalPoint();
  return mark.size() == 1 && mark[0].unicode() < 128 ? char(mark[0].unicode()) : '.';
}

void selectAllInKeyFieldSoon(QWidget* dialog) {
  QPointer<QWidget> alive(dialog);
  QTimer::singleShot(200, dialog, [alive] {
    if (!alive) return;
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
      // The focus may by now be in another window; only a line edit inside this dialog is
      // selected.
      if (alive->isAncestorOf(field)) field->selectAll();
    }
  });
}

WexoUnitTextField::WexoUnitTextField(const std::string& unit, std::function<double()> read,
                                     std::function<void(double)> write, std::function<void()> onCommit, int width,
                                     QWidget* parent)
    : QLineEdit(parent),
      rules_(unit),
      read_(std::move(read)),
      write_(std::move(write)),
      on_commit_(std::move(onCommit)) {
  setFixedWidth(width);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  connect(this, &QLineEdit::returnPressed, this, [this] { commit(); });
}

QString WexoUnitTextField::shown() const {
  return QString::fromStdString(rules_.shown(read_(), locale_decimal_mark()));
}

void WexoUnitTextField::refresh() {
  if (!hasFocus() && text() != shown()) setText(shown());
}

void WexoUnitTextField::commit() {
  const std::optional<double> value = rules_.commit(text().toStdString(), read_(), locale_decimal_mark());
  if (!value) {
    setText(shown());
    return;
  }
  // shown() asks read_ again, so the write has to come first; on_commit_ runs last, after the
  // value is written.
  write_(*value);
  setText(shown());
  if (on_commit_) on_commit_();
}

void WexoUnitTextField::showEvent(QShowEvent* event) {
  QLineEdit::showEvent(event);
  setText(shown());
}

void WexoUnitTextField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  commit();
}

WexoTransformNumField::WexoTransformNumField(std::function<double()> read, std::function<void(double)> write,
                                             std::function<void()> onCommit, int width, QWidget* parent)
    : QLineEdit(parent), read_(std::move(read)) {
  setFixedWidth(width);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // textEdited fires for typing but not for setText, so filling the field at its first showing
  // writes nothing back.
  connect(this, &QLineEdit::textEdited, this, [write = std::move(write)](const QString& text) {
    if (std::optional<double> value = transform_field_value(text.trimmed().toStdString())) write(*value);
  });
  connect(this, &QLineEdit::returnPressed, this, [onCommit = std::move(onCommit)] {
    if (onCommit) onCommit();
  });
}

void WexoUnitTextField::keyPressEvent(QKeyEvent* event) {
  QLineEdit::keyPressEvent(event);
  // The base call has already emitted returnPressed, which commits; accepting the event keeps it
  // from the parent widgets.
  if (is_field_return(event)) event->accept();
}

void WexoTransformNumField::keyPressEvent(QKeyEvent* event) {
  // Return previews here, then goes on to the dialog's default button.
  QLineEdit::keyPressEvent(event);
  if (is_field_return(event)) event->ignore();
}

void WexoTransformNumField::showEvent(QShowEvent* event) {
  QLineEdit::showEvent(event);
  // A field hidden and shown again keeps what the user typed.
  if (seeded_) return;
  seeded_ = true;
  setText(QString::fromStdString(transform_field_seed(read_(), locale_decimal_mark())));
}

}  // namespace brenlow
