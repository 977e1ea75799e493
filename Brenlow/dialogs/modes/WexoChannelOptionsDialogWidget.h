#pragma once

// The Channel Options dialog on screen: Name, the overlay colour (the
// application's colour well) and Opacity. The rule lives in
// WexoChannelOptionsDialog.

#include <QWidget>

#include <memory>

#include "Brenlow/dialogs/modes/mode_dialog_frame.h"
#include "Brenlow/models/dialogs/WexoChannelOptionsDialog.h"

namespace brenlow {

class WexoAppColorWell;

class WexoChannelOptionsDialogWidget : public QWidget {
 public:
  explicit WexoChannelOptionsDialogWidget(std::shared_ptr<WexoChannelOptionsDialog> model, QWidget* parent = nullptr);

 private:
  void showColour();

  std::shared_ptr<WexoChannelOptionsDialog> model_;
  ModeDialogFrame frame_;
  WexoAppColorWell* well_ = nullptr;
};

}  // namespace brenlow
