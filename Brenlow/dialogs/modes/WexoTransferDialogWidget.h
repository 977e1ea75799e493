#pragma once

// The Transfer Functions dialog on screen; the rules live in WexoTransferDialog.

#include <QWidget>

#include <memory>

#include "Brenlow/dialogs/modes/mode_dialog_frame.h"
#include "Brenlow/models/dialogs/WexoTransferDialog.h"

class QComboBox;

namespace brenlow {

class WexoTransferDialogWidget : public QWidget {
 public:
  explicit WexoTransferDialogWidget(std::shared_ptr<WexoTransferDialog> model, QWidget* parent = nullptr);
  ~WexoTransferDialogWidget() override;
  void refresh();

 private:
  std::shared_ptr<WexoTransferDialog> model_;
  ModeDialogFrame frame_;
  QComboBox* channel_ = nullptr;
};

}  // namespace brenlow
