/*
 * Keeps a window's dialog slots: the setters replace shared references to the two dialogs, while
 * the GPU window is only tracked.
 */
#include "Brenlow/doc-manager/WexoWindowDialogs.h"

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/doc-manager/WexoGPUWindowController.h"
#include "Brenlow/models/dialogs/WexoDocumentSetupModel.h"

namespace brenlow {

WexoWindowDialogs::WexoWindowDialogs() : document_setup_model_(std::make_shared<WexoDocumentSetupModel>()) {}
WexoWindowDialogs::~WexoWindowDialogs() = default;

void WexoWindowDialogs::set_aux_dialog(std::shared_ptr<WexoFloatingDialog> dialog) { aux_dialog_ = std::move(dialog); }

void WexoWindowDialogs::set_document_setup_dialog(std::shared_ptr<WexoFloatingDialog> dialog) {
  document_setup_dialog_ = std::move(dialog);
}

// The slot is a QPointer, so it does not own the window and becomes null once the window is
// destroyed.
void WexoWindowDialogs::set_gpu_window(WexoGPUWindowController* window) { gpu_window_ = window; }

}  // namespace brenlow
