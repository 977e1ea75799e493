// The Filter Gallery's dialog window: the gallery widget as the window's
// floating dialog.

#include "Brenlow/WexoDocManager.h"
#include "Brenlow/dialogs/WexoFilterGalleryDialogWidget.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "platform/user_defaults.h"

namespace brenlow {

bool WexoDocManager::present_filter_gallery(WexoFilterGallerySetup setup, std::function<void()> closed) {
  static constexpr const char* kTitle = "Filter Gallery";
  if (aux_dialog && !aux_dialog->didClose()) {
    present_aux_dialog(nullptr, kTitle);
    return false;
  }
  present_aux_dialog(WexoFilterGalleryDialogWidget::create(std::move(setup), platform::UserDefaults::shared()), kTitle,
                     std::move(closed));
  return true;
}

}  // namespace brenlow
