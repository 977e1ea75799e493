/*
 * Turns eight editable texts into four corner points and hands them to the opener's closures. An
 * edit clears the message, restarts a delayed preview and notifies; the texts are parsed when the
 * delay ends, so the preview shows the latest ones. OK and switching the preview on parse with
 * reporting, the delayed preview without. The object must be owned by a shared_ptr, which create
 * ensures, because the waiting timer holds a weak reference to it.
 */
#include "Brenlow/models/dialogs/WexoEffectCornersDialog.h"

#include <chrono>
#include <cmath>

#include "Brenlow/models/dialogs/image_dialog_numbers.h"

namespace brenlow {

namespace {

// The edge coordinate as a whole number, the fraction dropped.
std::string edge_text(double v) {
  // Casting NaN or infinity to an integer is undefined, so these read "0"; 12.9 gives "12" and
  // -3.7 gives "-3".
  if (!std::isfinite(v)) return "0";
  return std::to_string(static_cast<long long>(std::trunc(v)));
}

}  // namespace

std::shared_ptr<WexoEffectCornersDialog> WexoEffectCornersDialog::create(std::string title,
                                                                         const SourceRect& sourceRect,
                                                                         Callbacks callbacks) {
  // The constructor is private, so make_shared cannot reach it.
  return std::shared_ptr<WexoEffectCornersDialog>(
      new WexoEffectCornersDialog(std::move(title), sourceRect, std::move(callbacks)));
}

WexoEffectCornersDialog::WexoEffectCornersDialog(std::string title, const SourceRect& sourceRect, Callbacks callbacks)
    : title_(std::move(title)), source_(sourceRect), callbacks_(std::move(callbacks)) {
  resetTexts();
}

const std::array<std::string, 4>& WexoEffectCornersDialog::cornerLabels() {
  static const std::array<std::string, 4> labels = {"Top left:", "Top right:", "Bottom right:", "Bottom left:"};
  return labels;
}

void WexoEffectCornersDialog::resetTexts() {
  // A source of {10, 20, 100, 50} gives left 10, top 20, right 110 and bottom 70.
  const double left = source_[0], top = source_[1], right = source_[0] + source_[2], bottom = source_[1] + source_[3];
  xs_ = {edge_text(left), edge_text(right), edge_text(right), edge_text(left)};
  ys_ = {edge_text(top), edge_text(top), edge_text(bottom), edge_text(bottom)};
}

std::optional<WexoEffectCornersValues> WexoEffectCornersDialog::parsedCorners(bool report) {
  WexoEffectCornersValues values;
  for (int i = 0; i < 4; ++i) {
    const std::optional<double> x = read_finite_number(trimmed_blanks(xs_[static_cast<std::size_t>(i)]));
    const std::optional<double> y = x ? read_finite_number(trimmed_blanks(ys_[static_cast<std::size_t>(i)]))
                                      : std::nullopt;
    if (!x || !y) {
      if (report) validationMessage_ = kNotNumbers;
      return std::nullopt;
    }
    // Y goes in before X: that same source yields 20, 10, 20, 110, 70, 110, 70, 10.
    values.corners.push_back(*y);
    values.corners.push_back(*x);
  }
  if (report) validationMessage_.reset();
  return values;
}

void WexoEffectCornersDialog::schedulePreview() {
  if (!preview_enabled_) return;
  // Dropping the earlier timer restarts the wait, so a run of quick edits ends in one preview.
  preview_work_.cancel();
  // A strong pointer would keep a closed dialog alive until the timer fired; with a weak one the
  // lock fails and nothing runs.
  std::weak_ptr<WexoEffectCornersDialog> weak = weak_from_this();
  preview_work_ = platform::Timer::once(std::chrono::milliseconds(kPreviewDelayMs), [weak] {
    auto self = weak.lock();
    if (!self || !self->preview_enabled_) return;
    // Typing mistakes stay silent here; the last preview stays shown.
    if (std::optional<WexoEffectCornersValues> values = self->parsedCorners(false)) {
      if (self->callbacks_.onPreview) self->callbacks_.onPreview(*values);
    }
  });
}

void WexoEffectCornersDialog::edited() {
  validationMessage_.reset();
  schedulePreview();
  notify();
}

void WexoEffectCornersDialog::setX(int corner, const std::string& text) {
  if (corner < 0 || corner > 3 || xs_[static_cast<std::size_t>(corner)] == text) return;
  xs_[static_cast<std::size_t>(corner)] = text;
  edited();
}

void WexoEffectCornersDialog::setY(int corner, const std::string& text) {
  if (corner < 0 || corner > 3 || ys_[static_cast<std::size_t>(corner)] == text) return;
  ys_[static_cast<std::size_t>(corner)] = text;
  edited();
}

void WexoEffectCornersDialog::setPreviewEnabled(bool on) {
  if (!on) {
    preview_enabled_ = false;
    preview_work_.cancel();
    if (callbacks_.onResetPreview) callbacks_.onResetPreview();
    notify();
    return;
  }
  // If a corner cannot be read, the flag keeps its old value and the notice below lets the view
  // show the message.
  if (std::optional<WexoEffectCornersValues> values = parsedCorners(true)) {
    preview_enabled_ = true;
    if (callbacks_.onPreview) callbacks_.onPreview(*values);
  }
  notify();
}

void WexoEffectCornersDialog::ok() {
  const std::optional<WexoEffectCornersValues> values = parsedCorners(true);
  if (!values) {
    notify();
    return;
  }
  // A preview still waiting must not fire once the values are applied.
  preview_work_.cancel();
  // The caller may close the window, and this dialog with it.
  if (callbacks_.onApply) callbacks_.onApply(*values);
}

void WexoEffectCornersDialog::cancelOrReset() {
  preview_work_.cancel();
  // Without optionHeld_ this only cancels, leaving the texts as they are. With it onCancel is not
  // called: the preview goes off and the texts return to the source rectangle.
  if (!optionHeld_) {
    if (callbacks_.onCancel) callbacks_.onCancel();
    return;
  }
  if (preview_enabled_) {
    preview_enabled_ = false;
    if (callbacks_.onResetPreview) callbacks_.onResetPreview();
  }
  resetTexts();
  validationMessage_.reset();
  notify();
}

}  // namespace brenlow
