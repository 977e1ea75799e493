/*
 * Holds the edited layer properties and passes them to the OK callback once the name is usable.
 * Opacity stays a double while editing and is rounded at commit.
 */
#include "Brenlow/models/dialogs/WexoLayerPropertiesDialog.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/models/dialogs/layer_dialog_numbers.h"

namespace brenlow {

WexoLayerPropertiesDialog::WexoLayerPropertiesDialog(std::string title_, bool isGroup_,
                                                     std::optional<std::string> note_, OK onOK,
                                                     std::function<void()> onCancel, std::string name,
                                                     std::string blendKey, double opacity, std::string label)
    : title(std::move(title_)),
      isGroup(isGroup_),
      note(std::move(note_)),
      on_ok_(std::move(onOK)),
      on_cancel_(std::move(onCancel)),
      name_(std::move(name)),
      blend_key_(std::move(blendKey)),
      opacity_(opacity),
      label_(std::move(label)) {}

void WexoLayerPropertiesDialog::setOpacity(double percent) {
  // NaN and infinities keep the old opacity. This setter does not call changed, unlike
  // setOpacityText().
  opacity_ = std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : opacity_;
}

std::string WexoLayerPropertiesDialog::opacityText() const { return percentFieldText(opacity_); }

void WexoLayerPropertiesDialog::setOpacityText(const std::string& text) {
  if (std::optional<double> value = parsePercentFieldText(text)) {
    opacity_ = *value;
    notify();
  }
}

bool WexoLayerPropertiesDialog::okEnabled() const {
  // An empty name also fails, since any_of over nothing is false.
  return std::any_of(name_.begin(), name_.end(), [](char c) { return c != ' ' && c != '\t'; });
}

void WexoLayerPropertiesDialog::commit() const {
  // Checks the name again, so a commit that bypasses a disabled OK button does nothing.
  if (!okEnabled() || !on_ok_) return;
  // The name goes out as typed, with its outer blanks; an opacity of 49.5 goes out as 50.
  on_ok_(name_, blend_key_, static_cast<std::int64_t>(std::round(opacity_)), label_);
}

void WexoLayerPropertiesDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
