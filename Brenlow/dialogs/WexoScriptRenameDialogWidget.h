#pragma once

// The Rename Script dialog on screen: heading, explanation, the name field
// with the kept extension beside it, then Cancel (Escape) and the default
// Rename (Return), which stays off for a blank name. The rules live in
// WexoScriptRenameDialog. Main thread only.

#include <QWidget>

#include <memory>

#include "Brenlow/models/scripts/WexoScriptRenameDialog.h"

class QLineEdit;
class QPushButton;

namespace brenlow {

class WexoScriptRenameDialogWidget : public QWidget {
 public:
  explicit WexoScriptRenameDialogWidget(std::shared_ptr<WexoScriptRenameDialog> model, QWidget* parent = nullptr);
  QLineEdit* field() const { return field_; }
  QPushButton* renameButton() const { return rename_; }

 private:
  std::shared_ptr<WexoScriptRenameDialog> model_;
  QLineEdit* field_ = nullptr;
  QPushButton* rename_ = nullptr;
};

}  // namespace brenlow
