#pragma once

// The Rotate dialog on screen: the angle field with its hint and the canvas
// size it would give, the validation line and the footer with Preview. All
// rules live in WexoRotateDialog; this widget only binds controls to it.

#include <QWidget>

#include <memory>

#include "Brenlow/models/dialogs/WexoRotateDialog.h"

class QLabel;

namespace brenlow {

class WexoAdjustDialogFooterWidget;
class WexoAdjustValidationText;
class WexoStdField;

class WexoRotateDialogWidget : public QWidget {
 public:
  explicit WexoRotateDialogWidget(std::shared_ptr<WexoRotateDialog> model, QWidget* parent = nullptr);
  ~WexoRotateDialogWidget() override;

  WexoRotateDialog& model() { return *model_; }
  WexoAdjustDialogFooterWidget* footer() const { return footer_; }
  void refresh();

 private:
  std::shared_ptr<WexoRotateDialog> model_;
  WexoStdField* angle_ = nullptr;
  QLabel* canvas_ = nullptr;
  WexoAdjustValidationText* validation_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
};

}  // namespace brenlow
