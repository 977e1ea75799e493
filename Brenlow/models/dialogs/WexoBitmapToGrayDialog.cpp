/*
 * The ratio stays text until OK, which either passes on a whole number in range or stores a
 * message; changed runs in both cases so the display follows.
 */
#include "Brenlow/models/dialogs/WexoBitmapToGrayDialog.h"

#include "Brenlow/models/dialogs/WexoWholeNumber.h"

namespace brenlow {

WexoBitmapToGrayDialog::WexoBitmapToGrayDialog(std::int64_t maximumSizeRatio,
                                               std::function<void(std::int64_t ratio)> onApply,
                                               std::function<void()> onCancel)
    : maximum_(maximumSizeRatio), on_apply_(std::move(onApply)), on_cancel_(std::move(onCancel)) {}

void WexoBitmapToGrayDialog::ok() {
  const std::optional<std::int64_t> ratio = readWholeNumber(ratio_text_);
  // With a maximum of 8, "8" passes and "9" or "0" fails; a maximum below 1 refuses every number.
  if (!ratio || *ratio < 1 || *ratio > maximum_) {
    validation_ = "Size Ratio must be a whole number from 1 to " + std::to_string(maximum_) + ".";
    if (changed) changed();
    return;
  }
  validation_.reset();
  if (changed) changed();
  if (on_apply_) on_apply_(*ratio);
}

void WexoBitmapToGrayDialog::cancel() {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
