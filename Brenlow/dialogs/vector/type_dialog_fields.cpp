/*
 * Passes numbers between a model's full-stop text and line edits in the user's locale.
 */
#include "Brenlow/dialogs/vector/type_dialog_fields.h"

#include <QLineEdit>
#include <QLocale>

#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

QString localizedQText(const std::string& key) { return QString::fromStdString(utilities::localized(key)); }

QString localNumberText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  // With a decimal comma, "12.5" becomes "12,5".
  shown.replace('.', QLocale().decimalPoint());
  return shown;
}

std::optional<double> readLocalNumber(const QString& typed) {
  bool ok = false;
  const double value = QLocale().toDouble(typed.trimmed(), &ok);
  // An empty field fails to parse as well, so callers get no value rather than 0.
  if (!ok) return std::nullopt;
  return value;
}

void showLocalNumber(QLineEdit* field, const std::string& text) {
  const QString shown = localNumberText(text);
  if (field->text() != shown) field->setText(shown);
}

}  // namespace brenlow
