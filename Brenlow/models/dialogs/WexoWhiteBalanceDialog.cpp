/*
 * Keeps the opening values beside the edited ones; puck, hue and strength edits change the latter
 * and then preview them through changed(). The puck's position cannot hold an angle at the centre,
 * so hueMemo_ carries the last one set or read by the hue and strength setters.
 */
#include "Brenlow/models/dialogs/WexoWhiteBalanceDialog.h"

#include <utility>

namespace brenlow {

WexoWhiteBalanceDialog::WexoWhiteBalanceDialog(WexoWhiteBalanceValues configuration, Closures closures)
    : configuration_(configuration), values_(configuration), closures_(std::move(closures)) {}

std::optional<WexoWhiteBalanceDialog::Composite> WexoWhiteBalanceDialog::sampleComposite() const {
  return closures_.sampleComposite ? closures_.sampleComposite() : std::nullopt;
}

void WexoWhiteBalanceDialog::changed() {
  if (previewEnabled_ && closures_.onPreview) closures_.onPreview(values_);
}

void WexoWhiteBalanceDialog::setPuck(double x, double y) {
  values_.globalX = x;
  values_.globalY = y;
  changed();
}

void WexoWhiteBalanceDialog::setHue(std::int64_t hue) {
  const std::int64_t h = ((hue % 360) + 360) % 360;
  values_.setPolar(h, values_.strength());
  hueMemo_ = h;
  changed();
}

void WexoWhiteBalanceDialog::setStrength(std::int64_t strength) {
  // The angle is read before the puck moves. Taking the strength to 0 loses it from the position,
  // and the memo restores it when the strength rises again.
  const std::int64_t h = values_.hue(hueMemo_);
  values_.setPolar(h, strength);
  hueMemo_ = h;
  changed();
}

void WexoWhiteBalanceDialog::setPreviewEnabled(bool enabled) {
  if (previewEnabled_ == enabled) return;
  previewEnabled_ = enabled;
  if (enabled) {
    if (closures_.onPreview) closures_.onPreview(values_);
  } else if (closures_.onResetPreview) {
    closures_.onResetPreview();
  }
}

void WexoWhiteBalanceDialog::reset() {
  values_ = configuration_;
  if (!previewEnabled_) return;
  if (closures_.onResetPreview) closures_.onResetPreview();
  // Neutral opening values need no new preview after the drop; others are previewed again.
  if (!values_.isNeutral() && closures_.onPreview) closures_.onPreview(values_);
}

void WexoWhiteBalanceDialog::ok() {
  if (closures_.onApply) closures_.onApply(values_);
}

void WexoWhiteBalanceDialog::cancel() {
  // Sent even while Preview is off, so the callback must cope with nothing being shown. It runs
  // before onCancel, which may end the dialog.
  if (closures_.onResetPreview) closures_.onResetPreview();
  if (closures_.onCancel) closures_.onCancel();
}

void WexoWhiteBalanceDialog::cancelOrReset() {
  if (optionHeld_) reset();
  else cancel();
}

}  // namespace brenlow
