#pragma once

// The Fill, Stroke and Fill Path dialogs on screen. The rules (remembered values, the
// digit filter, the checks on OK) live in their models; these widgets bind
// controls to them and show the number alert, after which the field at
// fault takes the focus with its text selected. Main thread only.

#include <QWidget>

#include <memory>
#include <vector>

#include "Brenlow/models/dialogs/WexoFillDialog.h"
#include "Brenlow/models/dialogs/WexoPathDialogs.h"
#include "Brenlow/models/dialogs/WexoStrokeDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace brenlow {

class WexoFillDialogWidget : public QWidget {
 public:
  explicit WexoFillDialogWidget(std::shared_ptr<WexoFillDialog> model, QWidget* parent = nullptr);
  QComboBox* usePicker() const { return use_; }
  QLineEdit* opacityField() const { return opacity_; }
  QPushButton* okButton() const { return ok_; }
  QLabel* note() const { return note_; }
  void commit();

 private:
  void refresh();

  std::shared_ptr<WexoFillDialog> model_;
  QComboBox* use_ = nullptr;
  QComboBox* mode_ = nullptr;
  QLineEdit* opacity_ = nullptr;
  QCheckBox* preserve_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* ok_ = nullptr;
};

class WexoStrokeDialogWidget : public QWidget {
 public:
  explicit WexoStrokeDialogWidget(std::shared_ptr<WexoStrokeDialog> model, QWidget* parent = nullptr);
  QLineEdit* widthField() const { return width_; }
  QLineEdit* opacityField() const { return opacity_; }
  void commit();

 private:
  std::shared_ptr<WexoStrokeDialog> model_;
  QLineEdit* width_ = nullptr;
  QLineEdit* opacity_ = nullptr;
  std::vector<QRadioButton*> locations_;
  QComboBox* mode_ = nullptr;
};

class WexoPathFillDialogWidget : public QWidget {
 public:
  explicit WexoPathFillDialogWidget(std::shared_ptr<WexoPathFillDialog> model, QWidget* parent = nullptr);
  QComboBox* usePicker() const { return use_; }
  QComboBox* modePicker() const { return mode_; }
  QLineEdit* opacityField() const { return opacity_; }
  QCheckBox* antiAliasToggle() const { return anti_alias_; }
  QPushButton* okButton() const { return ok_; }
  QLabel* patternLine() const { return pattern_; }
  // OK and Return in the opacity field: the field's text as it stands counts.
  void commit();

 private:
  std::shared_ptr<WexoPathFillDialog> model_;
  QComboBox* use_ = nullptr;
  QComboBox* mode_ = nullptr;
  QLineEdit* opacity_ = nullptr;
  QCheckBox* preserve_ = nullptr;
  QCheckBox* anti_alias_ = nullptr;
  QLabel* pattern_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace brenlow
