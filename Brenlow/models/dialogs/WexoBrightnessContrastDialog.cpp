/*
 * Keeps the edited levels beside the configuration the dialog opened with, which stays unchanged
 * as the source of limits and reset values. Level, channel and preset changes go through
 * previewRequest(), which runs validate() before handing values() to the opener. ok() makes the
 * same check but ignores the preview switch.
 */
#include "Brenlow/models/dialogs/WexoBrightnessContrastDialog.h"

#include <algorithm>

namespace brenlow {

WexoBrightnessContrastDialog::WexoBrightnessContrastDialog(WexoBrightnessContrastConfiguration configuration,
                                                           Closures closures)
    : configuration_(std::move(configuration)),
      closures_(std::move(closures)),
      brightness_(configuration_.brightnessLevel),
      contrast_(configuration_.contrastLevel) {}

WexoBrightnessContrastValues WexoBrightnessContrastDialog::values() const {
  // Row 0 of the pop-up is the composite, so row 0 gives -1 and row 2 gives channel 1.
  return {brightness_, contrast_, configuration_.mean, showsChannels() ? selectedChannel_ - 1 : -1};
}

bool WexoBrightnessContrastDialog::validate() {
  // The check takes a whole configuration, so the current levels go into a copy; configuration_
  // must keep the opening levels for Reset and the factory preset.
  WexoBrightnessContrastConfiguration checked = configuration_;
  checked.brightnessLevel = brightness_;
  checked.contrastLevel = contrast_;
  return keep_check_sentence(checked, validationMessage_);
}

void WexoBrightnessContrastDialog::previewRequest() {
  if (!previewEnabled_) return;
  if (validate() && closures_.onPreview) closures_.onPreview(values());
}

void WexoBrightnessContrastDialog::setBrightness(std::int64_t level) {
  brightness_ = level;
  previewRequest();
}

void WexoBrightnessContrastDialog::setContrast(std::int64_t level) {
  contrast_ = level;
  previewRequest();
}

void WexoBrightnessContrastDialog::setSelectedChannel(std::int64_t index) {
  if (index == selectedChannel_) return;
  selectedChannel_ = index;
  previewRequest();
}

void WexoBrightnessContrastDialog::setPreviewEnabled(bool on) {
  // Set before the closure call, because the lambda runs previewRequest(), which does nothing
  // while the flag is off.
  previewEnabled_ = on;
  closures_.previewSwitched(on, validationMessage_, [this] { previewRequest(); });
}

WexoPresetValues WexoBrightnessContrastDialog::factoryPresetValues() const {
  return {{"brightness", static_cast<double>(configuration_.brightnessLevel)},
          {"contrast", static_cast<double>(configuration_.contrastLevel)}};
}

WexoPresetValues WexoBrightnessContrastDialog::presetValues() const {
  return {{"brightness", static_cast<double>(brightness_)}, {"contrast", static_cast<double>(contrast_)}};
}

void WexoBrightnessContrastDialog::applyPreset(const WexoPresetValues& values) {
  const std::int64_t range = configuration_.range;
  // std::clamp needs range to be zero or more. With a range of 100, a stored 140 becomes 100.
  brightness_ = std::clamp(values.intValue("brightness", brightness_), -range, range);
  contrast_ = std::clamp(values.intValue("contrast", contrast_), -range, range);
  validationMessage_.reset();
  previewRequest();
}

void WexoBrightnessContrastDialog::appear(const platform::UserDefaults& defaults) {
  if (auto stored = loadPresetValues(kPresetControl, kDefaultPresetName, defaults)) applyPreset(*stored);
}

void WexoBrightnessContrastDialog::ok() {
  if (validate() && closures_.onApply) closures_.onApply(values());
}

void WexoBrightnessContrastDialog::cancelOrReset() {
  if (!optionHeld_) {
    closures_.cancel();
    return;
  }
  brightness_ = configuration_.brightnessLevel;
  contrast_ = configuration_.contrastLevel;
  validationMessage_.reset();
  if (!previewEnabled_) return;
  if (closures_.onResetPreview) closures_.onResetPreview();
  // Opening levels of 0 and 0 need no new preview after onResetPreview; others, such as 20 and 0,
  // are previewed again.
  if ((brightness_ != 0 || contrast_ != 0) && validate() && closures_.onPreview) closures_.onPreview(values());
}

}  // namespace brenlow
