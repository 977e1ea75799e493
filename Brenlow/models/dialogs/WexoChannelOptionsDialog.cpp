/*
 * Keeps the opening values apart from the edited name, colour and opacity text, and merges them in
 * values() when ok() is called. Nothing reaches the caller before that.
 */
#include "Brenlow/models/dialogs/WexoChannelOptionsDialog.h"

#include <algorithm>

#include "Brenlow/models/dialogs/WexoWholeNumber.h"
#include "Brenlow/models/dialogs/mode_dialog_text.h"

namespace brenlow {

WexoChannelOptionsDialog::WexoChannelOptionsDialog(WexoChannelOptionsValues initial,
                                                   std::function<void(const WexoChannelOptionsValues&)> onApply,
                                                   std::function<void()> onCancel)
    : initial_(std::move(initial)),
      onApply_(std::move(onApply)),
      onCancel_(std::move(onCancel)),
      name_(initial_.name),
      color_(rgbFromHex(initial_.colorHex)),
      opacityText_(std::to_string(initial_.opacity)) {}

std::int64_t WexoChannelOptionsDialog::percentOfOpacity(std::int64_t opacity255) {
  const std::int64_t v = std::clamp<std::int64_t>(opacity255, 0, 255);
  // Adding 127, half of 255, makes the integer division round to nearest: 2 gives 327 / 255 = 1,
  // where plain division would give 0.
  return (v * 100 + 127) / 255;
}

WexoChannelOptionsValues WexoChannelOptionsDialog::values() const {
  // readWholeNumber trims more than ASCII blanks, which this entry also wants.
  const std::int64_t opacity = std::clamp<std::int64_t>(readWholeNumber(opacityText_).value_or(initial_.opacity), 0, 100);
  return {name_.empty() ? initial_.name : name_, hexString(color_.r, color_.g, color_.b), opacity};
}

void WexoChannelOptionsDialog::ok() {
  if (onApply_) onApply_(values());
}

void WexoChannelOptionsDialog::cancel() {
  if (onCancel_) onCancel_();
}

}  // namespace brenlow
