/*
 * Keeps the width as typed and checks it only in ok(), which either hands the number to onApply_
 * or sets a message and fires changed. cancelOrReset goes by optionHeld_: it calls onCancel_, or
 * restores "1" and clears the message.
 */
#include "Brenlow/models/dialogs/WexoTrapDialog.h"

#include "Brenlow/models/dialogs/WexoWholeNumber.h"
#include "Brenlow/models/menus/menu_localisation.h"

namespace brenlow {

WexoTrapDialog::WexoTrapDialog(std::function<void(const WexoTrapValues&)> onApply, std::function<void()> onCancel)
    : onApply_(std::move(onApply)), onCancel_(std::move(onCancel)) {}

void WexoTrapDialog::ok() {
  const std::optional<std::int64_t> width = readWholeNumber(widthText_);
  // The empty result is tested first, so the width is not read when the text gave no number.
  if (!width || *width < 1 || *width > 10) {
    validationMessage_ = localized_menu_title("Width must be a whole number from 1 to 10 pixels.");
    if (changed) changed();
    return;
  }
  if (onApply_) onApply_(WexoTrapValues{*width});
}

void WexoTrapDialog::cancelOrReset() {
  if (!optionHeld_) {
    if (onCancel_) onCancel_();
    return;
  }
  widthText_ = "1";
  validationMessage_.reset();
  if (changed) changed();
}

}  // namespace brenlow
