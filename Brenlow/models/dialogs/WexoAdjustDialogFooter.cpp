/*
 * Runs a dialog's OK and Cancel closures, sending the will-confirm broadcast ahead of OK so that
 * typed text is committed before the closure reads it.
 */
#include "Brenlow/models/dialogs/WexoAdjustDialogFooter.h"

#include "packages/utilities/foundation/extensions.h"
#include "platform/notification_center.h"

namespace brenlow {

void postStdDialogWillConfirm() { platform::NotificationCenter::shared().post_now(kWexoStdDialogWillConfirm); }

std::string WexoAdjustDialogFooter::secondButtonTitle() const {
  return utilities::localized(config_.optionHeld ? "Reset" : "Cancel");
}

void WexoAdjustDialogFooter::confirm() const {
  if (config_.okDisabled) return;
  postStdDialogWillConfirm();
  if (config_.onOK) config_.onOK();
}

void WexoAdjustDialogFooter::cancelOrReset() const {
  if (config_.onCancelOrReset) config_.onCancelOrReset();
}

// The hook holds a copy of onOK, not the footer, so it stays callable after an update; okDisabled
// is tested only when the hook is made.
std::function<void()> WexoAdjustDialogFooter::confirmHookAction() const {
  if (config_.okDisabled) return {};
  // Handed to the window; the footer hands a new one at every update.
  return [onOK = config_.onOK] {
    postStdDialogWillConfirm();
    if (onOK) onOK();
  };
}

}  // namespace brenlow
