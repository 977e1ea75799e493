/*
 * Builds a message box with a text field put into its layout, runs it modally and returns the text
 * the field holds at the end.
 */
#include "Brenlow/palettes/brush/brush_prompt.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace brenlow {

std::optional<std::string> promptForText(const std::string& title, const std::string& message,
                                         const std::string& value, const std::string& placeholder) {
  QMessageBox alert(QMessageBox::Information, QString::fromStdString(title), QString::fromStdString(title),
                    QMessageBox::NoButton, QApplication::activeWindow());
  alert.setInformativeText(QString::fromStdString(message));
  QPushButton* ok = alert.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  alert.setDefaultButton(ok);
  auto* field = new QLineEdit(QString::fromStdString(value), &alert);
  field->setObjectName(QStringLiteral("wexo.prompt.field"));
  field->setPlaceholderText(QString::fromStdString(placeholder));
  field->setFixedSize(240, 22);
  // The field goes below the texts, where an accessory view sits.
  if (auto* grid = qobject_cast<QGridLayout*>(alert.layout()))
    grid->addWidget(field, grid->rowCount(), grid->columnCount() > 1 ? 1 : 0, 1, -1);
  alert.setWindowModality(Qt::ApplicationModal);
  // The zero timer fires once exec() below has its event loop running, when the field can take the
  // focus. The field is its context, so the call is dropped if the field goes first.
  QTimer::singleShot(0, field, [field] {
    field->activateWindow();
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
  });
  alert.exec();
  // Closing the box by other means counts as Cancel. For a blank field `value` comes back as it
  // was passed, untrimmed.
  if (alert.clickedButton() != ok) return std::nullopt;
  const QString text = field->text().trimmed();
  return text.isEmpty() ? value : text.toStdString();
}

}  // namespace brenlow
