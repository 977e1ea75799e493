/*
 * Keeps depth, palette and dither consistent while the user picks, and passes the result on at OK.
 * Choices outside their range are ignored without a notification; accepted ones call changed.
 * Uniform and System share one middle choice that follows the depth.
 */
#include "Brenlow/models/dialogs/WexoIndexedColorDialog.h"

namespace brenlow {

WexoIndexedColorDialog::WexoIndexedColorDialog(std::int64_t exactColorCount, std::int64_t defaultExactDepth,
                                               std::function<void(const WexoIndexedColorValues&)> onApply,
                                               std::function<void()> onCancel)
    : exact_count_(exactColorCount),
      exact_depth_(defaultExactDepth),
      on_apply_(std::move(onApply)),
      on_cancel_(std::move(onCancel)) {
  // exactAvailable() already demands a depth above 2, so bits_ lands within 3 to 8. Otherwise the
  // member defaults stand.
  if (exactAvailable() && exact_depth_ <= 8) {
    bits_ = exact_depth_;
    palette_ = kExact;
  }
}

void WexoIndexedColorDialog::notify() {
  if (changed) changed();
}

std::string WexoIndexedColorDialog::colorCountLine() const {
  return exact_count_ >= 0 ? "The image uses " + std::to_string(exact_count_) + " colors." : std::string();
}

void WexoIndexedColorDialog::chooseDepth(std::int64_t bits) {
  if (bits < 3 || bits > 8) return;
  bits_ = bits;
  if (palette_ == kExact && !exactAvailable()) palette_ = kAdaptive;
  notify();
}

void WexoIndexedColorDialog::choosePalette(std::int64_t palette) {
  if (palette == kExact && !exactAvailable()) return;
  if (palette == kUniform || palette == kSystem) palette = bits_ < 8 ? kUniform : kSystem;
  if (palette < kExact || palette > kAdaptive) return;
  palette_ = palette;
  notify();
}

void WexoIndexedColorDialog::chooseDither(std::int64_t dither) {
  if (dither < 0 || dither > 2) return;
  dither_ = dither;
  notify();
}

void WexoIndexedColorDialog::ok() {
  std::int64_t palette = palette_;
  // chooseDepth() does not rewrite a middle palette, so it is matched again here: Uniform picked
  // at 4 bits, then depth 8, goes out as System.
  if (palette == kUniform || palette == kSystem) palette = bits_ < 8 ? kUniform : kSystem;
  if (on_apply_) on_apply_({bits_, palette, dither_});
}

void WexoIndexedColorDialog::cancel() {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
