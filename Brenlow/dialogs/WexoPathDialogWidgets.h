/*
 * Pairs each of five dialog models with the controls that edit it. A constructor takes a share in
 * the model, builds the controls and connects them; from then on edits and button presses flow
 * from control to model. Nothing flows back except the enabled state of OK in the name and
 * clipping dialogs, so a model changed from elsewhere leaves the fields as they were. The
 * accessors return the live controls, not values.
 */
#pragma once

// The Paths palette's Make Selection, Make Work Path, Stroke Path, Save Path
// and Clipping Path dialogs on screen (Fill Path sits with the Fill dialog,
// whose parts it shares). The rules live in WexoPathDialogs; these widgets
// bind controls to them. Main thread only.

#include <QWidget>

#include <memory>
#include <vector>

#include "Brenlow/models/dialogs/WexoPathDialogs.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace brenlow {

class WexoPathMakeSelectionDialogWidget : public QWidget {
 public:
  // The model must not be null: the constructor reads its starting values at once.
  explicit WexoPathMakeSelectionDialogWidget(std::shared_ptr<WexoPathMakeSelectionDialog> model,
                                             QWidget* parent = nullptr);
  QLineEdit* featherField() const { return feather_; }
  QCheckBox* antiAliasToggle() const { return anti_alias_; }
  const std::vector<QRadioButton*>& operations() const { return operations_; }
  QPushButton* okButton() const { return ok_; }

 private:
  // The signal handlers keep only a raw pointer to this object, so it must not be replaced or
  // reset while the controls exist.
  std::shared_ptr<WexoPathMakeSelectionDialog> model_;
  // The control pointers do not own anything; the controls are deleted with the widget through
  // Qt's parent tree.
  QLineEdit* feather_ = nullptr;
  QCheckBox* anti_alias_ = nullptr;
  // In the order of pathCombineOptions(). A position here need not equal the operation's number,
  // which is the button's id in its group.
  std::vector<QRadioButton*> operations_;
  QPushButton* ok_ = nullptr;
};

class WexoPathToleranceDialogWidget : public QWidget {
 public:
  explicit WexoPathToleranceDialogWidget(std::shared_ptr<WexoPathToleranceDialog> model, QWidget* parent = nullptr);
  QLineEdit* toleranceField() const { return tolerance_; }
  QPushButton* okButton() const { return ok_; }

 private:
  std::shared_ptr<WexoPathToleranceDialog> model_;
  QLineEdit* tolerance_ = nullptr;
  QPushButton* ok_ = nullptr;
};

class WexoPathStrokeDialogWidget : public QWidget {
 public:
  explicit WexoPathStrokeDialogWidget(std::shared_ptr<WexoPathStrokeDialog> model, QWidget* parent = nullptr);
  QLineEdit* widthField() const { return width_; }
  QPushButton* okButton() const { return ok_; }

 private:
  std::shared_ptr<WexoPathStrokeDialog> model_;
  QLineEdit* width_ = nullptr;
  QPushButton* ok_ = nullptr;
};

class WexoPathNameDialogWidget : public QWidget {
 public:
  explicit WexoPathNameDialogWidget(std::shared_ptr<WexoPathNameDialog> model, QWidget* parent = nullptr);
  QLineEdit* nameField() const { return name_; }
  QPushButton* okButton() const { return ok_; }

 private:
  std::shared_ptr<WexoPathNameDialog> model_;
  QLineEdit* name_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// Choosing another path refreshes the enabled state of OK; editing the flatness does not.
class WexoPathClippingDialogWidget : public QWidget {
 public:
  explicit WexoPathClippingDialogWidget(std::shared_ptr<WexoPathClippingDialog> model, QWidget* parent = nullptr);
  QComboBox* pathPicker() const { return path_; }
  QLineEdit* flatnessField() const { return flatness_; }
  QPushButton* noneButton() const { return none_; }
  QPushButton* okButton() const { return ok_; }

 private:
  std::shared_ptr<WexoPathClippingDialog> model_;
  QComboBox* path_ = nullptr;
  QLineEdit* flatness_ = nullptr;
  QPushButton* none_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace brenlow
