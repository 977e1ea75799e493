#pragma once

// The Separation Setup dialog on screen: Black Generation, the seven ink
// densities, the validation line and the footer with Reset to Defaults. The
// rules live in WexoSeparationSetupDialog.

#include <QWidget>

#include <memory>

#include "Brenlow/dialogs/modes/mode_dialog_frame.h"
#include "Brenlow/models/dialogs/WexoSeparationSetupDialog.h"

namespace brenlow {

class WexoSeparationSetupDialogWidget : public QWidget {
 public:
  explicit WexoSeparationSetupDialogWidget(std::shared_ptr<WexoSeparationSetupDialog> model, QWidget* parent = nullptr);
  ~WexoSeparationSetupDialogWidget() override;
  void refresh();

 private:
  std::shared_ptr<WexoSeparationSetupDialog> model_;
  ModeDialogFrame frame_;
};

}  // namespace brenlow
