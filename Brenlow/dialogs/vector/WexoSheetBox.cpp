#include "Brenlow/dialogs/vector/WexoSheetBox.h"

#include "Brenlow/dialogs/WexoAuxDialogWindow.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"

namespace brenlow {

void WexoSheetBox::closeDialog() {
  if (!dialog || dialog->didClose()) return;
  // Closing may release the dialog from this box; keep it for the call.
  std::shared_ptr<WexoFloatingDialog> closing = dialog;
  closing->close();
}

void presentVectorDialog(const std::shared_ptr<WexoSheetBox>& box, QWidget* view, const std::string& title,
                         std::function<void()> onClose) {
  WexoFloatingDialog::Options options;
  options.title = title;
  options.resizable = false;
  options.remembersSize = true;
  options.focusesFirstField = true;
  std::weak_ptr<WexoSheetBox> weak_box = box;
  options.onClose = [onClose = std::move(onClose), weak_box] {
    if (onClose) onClose();
    // The view's closures hold the box: letting the dialog go here frees
    // the window and the view, and with them the box.
    if (auto held = weak_box.lock()) held->dialog.reset();
  };
  auto dialog = WexoFloatingDialog::make(view, std::move(options));
  box->dialog = dialog;
  dialog->show();
}

}  // namespace brenlow
