#pragma once

// The two small dialogs of the Select menu on screen: one number (Fringe,
// Feather) and one choice from a list (the alpha channel to load). The
// rules live in the models; these widgets only bind controls to them.
// Main thread only.

#include <QWidget>

#include <memory>

#include "Brenlow/models/dialogs/WexoSelectPickerDialog.h"
#include "Brenlow/models/dialogs/WexoSelectValueDialog.h"

class QLineEdit;
class QPushButton;
class QComboBox;

namespace brenlow {

class WexoSelectValueDialogWidget : public QWidget {
 public:
  explicit WexoSelectValueDialogWidget(std::shared_ptr<WexoSelectValueDialog> model, QWidget* parent = nullptr);
  QLineEdit* field() const { return field_; }
  QPushButton* okButton() const { return ok_; }

 private:
  std::shared_ptr<WexoSelectValueDialog> model_;
  QLineEdit* field_ = nullptr;
  QPushButton* ok_ = nullptr;
};

class WexoSelectPickerDialogWidget : public QWidget {
 public:
  explicit WexoSelectPickerDialogWidget(std::shared_ptr<WexoSelectPickerDialog> model, QWidget* parent = nullptr);
  QComboBox* picker() const { return picker_; }

 private:
  std::shared_ptr<WexoSelectPickerDialog> model_;
  QComboBox* picker_ = nullptr;
};

}  // namespace brenlow
