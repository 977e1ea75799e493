#pragma once

// The alert that asks for a preset's name: the message "Save Preset", what
// saving does, a 260 x 24 name field (placeholder "Preset name") that holds
// the keyboard focus, and "Save" (default) and "Cancel".

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brenlow {

class WexoSavePresetAlert : public QDialog {
 public:
  WexoSavePresetAlert(QWidget* parent, const std::string& prefilled);

  // Runs the alert; the text as typed after "Save", none after "Cancel".
  static std::optional<std::string> ask(QWidget* parent, const std::string& prefilled);

  QLabel* messageLabel() const { return message_; }
  QLabel* informativeLabel() const { return informative_; }
  QLineEdit* nameField() const { return field_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  QLabel* message_ = nullptr;
  QLabel* informative_ = nullptr;
  QLineEdit* field_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace brenlow
