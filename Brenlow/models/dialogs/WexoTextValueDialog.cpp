/*
 * Keeps one number that is finite from construction on and passes it to the opener's closures,
 * each of which may be empty. `setValue` reports changes for the preview, and `ok` hands over the
 * last accepted value.
 */
#include "Brenlow/models/dialogs/WexoTextValueDialog.h"

#include <cmath>
#include <utility>

#include "platform/numbers.h"

namespace brenlow {

WexoTextValueDialog::WexoTextValueDialog(std::string title, std::string unit, std::function<void(double)> onPreview,
                                         std::function<void()> onCancel, std::function<void(double)> onOK,
                                         double start)
    : title_(std::move(title)),
      unit_(std::move(unit)),
      on_preview_(std::move(onPreview)),
      on_cancel_(std::move(onCancel)),
      on_ok_(std::move(onOK)),
      value_(std::isfinite(start) ? start : 0) {}

void WexoTextValueDialog::setValue(double value) {
  // Setting the same value again causes no second preview.
  if (!std::isfinite(value) || value == value_) return;
  value_ = value;
  if (on_preview_) on_preview_(value_);
}

// Only the text is rounded: 0.333 shows as "0.33", but `ok` still hands on 0.333.
std::string WexoTextValueDialog::valueText() const { return platform::format_trimmed(value_, 2); }

void WexoTextValueDialog::ok() const {
  if (on_ok_) on_ok_(value_);
}

void WexoTextValueDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
