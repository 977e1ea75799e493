/*
 * Ties a line edit to a string binding: typing writes to the binding, and refresh copies the
 * binding's text back. The field does not watch the binding, so code that changes the text
 * elsewhere has to call refresh. The row builder puts such a field between a label and an optional
 * unit.
 */
#include "Brenlow/dialogs/kit/WexoStdField.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

#include "Brenlow/controls/WexoNumericFieldMarkerView.h"

namespace brenlow {

WexoStdField::WexoStdField(const std::string& title, WexoBinding<std::string> text, double width, QWidget* parent)
    : QLineEdit(parent), binding_(std::move(text)) {
  auto* marker = new WexoNumericFieldMarkerView(this);
  marker->lower();
  setAccessibleName(QString::fromStdString(title));
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setFixedWidth(static_cast<int>(std::lround(width)));
  marker->setGeometry(0, 0, width, sizeHint().height());
  refresh();
  // textEdited fires for the user's edits and not for setText, so refresh does not write back into
  // the binding.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) { binding_(typed.toStdString()); });
}

void WexoStdField::refresh() {
  QString shown = QString::fromStdString(binding_());
  // setText would move the caret to the end, so equal text is left alone.
  if (text() != shown) setText(shown);
}

// The row is returned without a parent, so the caller must place it in a layout or give it one.
QWidget* makeModeFieldRow(const std::string& label, WexoBinding<std::string> text, const std::string& suffix,
                          double labelWidth) {
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* title = new QLabel(QString::fromStdString(label));
  title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  title->setFixedWidth(static_cast<int>(std::lround(labelWidth)));
  layout->addWidget(title);
  // A WexoStdField, so a dialog that refills its texts can refresh it.
  auto* field = new WexoStdField(label, std::move(text), 64, row);
  // Replaces the right alignment set by the field's constructor.
  field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  field->setPlaceholderText(QString::fromStdString(label));
  layout->addWidget(field);
  if (!suffix.empty()) {
    auto* unit = new QLabel(QString::fromStdString(suffix));
    unit->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(unit);
  }
  layout->addStretch(1);
  return row;
}

}  // namespace brenlow
