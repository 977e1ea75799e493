/*
 * Builds a modal dialog around one text field and returns the typed name through a blocking call.
 * The constructor wires the buttons to accept and reject, and ask() turns that result into an
 * optional string.
 */
#include "Brenlow/camera-raw/WexoSavePresetAlert.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

namespace brenlow {

WexoSavePresetAlert::WexoSavePresetAlert(QWidget* parent, const std::string& prefilled) : QDialog(parent) {
  setWindowTitle("Save Preset");
  setModal(true);
  message_ = new QLabel("Save Preset", this);
  QFont bold = message_->font();
  bold.setBold(true);
  message_->setFont(bold);
  informative_ = new QLabel(
      "The current develop settings are saved under this name. A preset with the same name is replaced.", this);
  informative_->setWordWrap(true);
  field_ = new QLineEdit(QString::fromStdString(prefilled), this);
  field_->setPlaceholderText("Preset name");
  field_->setFixedSize(260, 24);
  // With the prefilled name selected, typing replaces it.
  field_->selectAll();
  save_ = new QPushButton("Save", this);
  cancel_ = new QPushButton("Cancel", this);
  save_->setDefault(true);
  save_->setAutoDefault(true);
  // An auto-default button takes over Return when focused, so Cancel opts out and Return stays
  // with Save.
  cancel_->setAutoDefault(false);
  connect(save_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  auto* column = new QVBoxLayout(this);
  column->addWidget(message_);
  column->addWidget(informative_);
  column->addWidget(field_);
  column->addLayout(buttons);
  // Measured once the layout is filled; a hint of 300 widens to 360, while 410 stays.
  setFixedWidth(sizeHint().width() < 360 ? 360 : sizeHint().width());
  field_->setFocus(Qt::OtherFocusReason);
}

std::optional<std::string> WexoSavePresetAlert::ask(QWidget* parent, const std::string& prefilled) {
  WexoSavePresetAlert alert(parent, prefilled);
  // Escape also ends here. An empty name after Save comes back as an empty string, not as nullopt.
  if (alert.exec() != QDialog::Accepted) return std::nullopt;
  return alert.nameField()->text().toStdString();
}

}  // namespace brenlow
