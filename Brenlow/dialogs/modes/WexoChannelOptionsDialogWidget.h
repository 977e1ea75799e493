#pragma once

// The Channel Options dialog on screen: Name, the overlay colour (a button
// opening the standard colour dialog until the application's colour picker
// exists) and Opacity. The rule lives in WexoChannelOptionsDialog.

#include <QWidget>

#include <memory>

#include "Brenlow/dialogs/modes/mode_dialog_frame.h"
#include "Brenlow/models/dialogs/WexoChannelOptionsDialog.h"

class QPushButton;

namespace brenlow {

class WexoChannelOptionsDialogWidget : public QWidget {
 public:
  explicit WexoChannelOptionsDialogWidget(std::shared_ptr<WexoChannelOptionsDialog> model, QWidget* parent = nullptr);

 private:
  void showColour();
  void chooseColour();

  std::shared_ptr<WexoChannelOptionsDialog> model_;
  ModeDialogFrame frame_;
  QPushButton* well_ = nullptr;
};

}  // namespace brenlow
