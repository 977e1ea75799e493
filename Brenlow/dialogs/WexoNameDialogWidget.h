#pragma once

// The name dialog on screen: the optional 48 × 48 preview, the label and
// the name field over one row, then Cancel (Escape) and the default OK
// (Return). The rules live in WexoNameDialogView. Main thread only.

#include <QWidget>

#include <memory>

#include "Brenlow/models/dialogs/WexoNameDialogView.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace brenlow {

class WexoNameDialogWidget : public QWidget {
 public:
  explicit WexoNameDialogWidget(std::shared_ptr<WexoNameDialogView> model, QWidget* parent = nullptr);
  QLineEdit* field() const { return field_; }
  QPushButton* okButton() const { return ok_; }
  QLabel* preview() const { return preview_; }

 private:
  std::shared_ptr<WexoNameDialogView> model_;
  QLineEdit* field_ = nullptr;
  QPushButton* ok_ = nullptr;
  QLabel* preview_ = nullptr;
};

}  // namespace brenlow
