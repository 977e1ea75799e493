#pragma once

// The Trap dialog on screen: the Width entry in pixels. The rule lives in
// WexoTrapDialog.

#include <QWidget>

#include <memory>

#include "Brenlow/dialogs/modes/mode_dialog_frame.h"
#include "Brenlow/models/dialogs/WexoTrapDialog.h"

namespace brenlow {

class WexoAdjustDialogFooterWidget;

class WexoTrapDialogWidget : public QWidget {
 public:
  explicit WexoTrapDialogWidget(std::shared_ptr<WexoTrapDialog> model, QWidget* parent = nullptr);
  ~WexoTrapDialogWidget() override;
  void refresh();

 private:
  std::shared_ptr<WexoTrapDialog> model_;
  ModeDialogFrame frame_;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
};

}  // namespace brenlow
