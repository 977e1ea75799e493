#pragma once

// The number fields of the Type menu's dialogs: a model's number text
// (full stop) shown with the user's decimal point, and typed text read in
// the user's locale. Text that is no number leaves the value as it was.

#include <QString>

#include <optional>
#include <string>

class QLineEdit;

namespace brenlow {

// The localised text of an English key.
QString localizedQText(const std::string& key);
QString localNumberText(const std::string& text);
std::optional<double> readLocalNumber(const QString& typed);
// Rewrites the field only when its text differs, so the caret stays put.
void showLocalNumber(QLineEdit* field, const std::string& text);

}  // namespace brenlow
