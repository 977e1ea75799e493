#include "Brenlow/models/dialogs/WexoPosterizeDialog.h"

#include <algorithm>

#include "Brenlow/models/adjustments/adjustment_validation.h"

namespace brenlow {

WexoPosterizeDialog::WexoPosterizeDialog(WexoPosterizeConfiguration configuration, Closures closures)
    : configuration_(std::move(configuration)),
      closures_(std::move(closures)),
      levelsText_(std::to_string(configuration_.levels)),
      levels_(configuration_.levels) {}

std::optional<WexoPosterizeValues> WexoPosterizeDialog::validate() {
  std::int64_t levels = 0;
  std::string sentence;
  if (!validatePosterizeText(levelsText_, &levels, &sentence)) {
    validationMessage_ = sentence;
    return std::nullopt;
  }
  validationMessage_.reset();
  return WexoPosterizeValues{levels};
}

void WexoPosterizeDialog::previewRequest() {
  if (!previewEnabled_) return;
  if (auto values = validate(); values && closures_.onPreview) closures_.onPreview(*values);
}

void WexoPosterizeDialog::setLevels(std::int64_t levels) {
  const std::string text = std::to_string(levels);
  if (levels == levels_ && levelsText_ == text) return;
  levels_ = levels;
  levelsText_ = text;
  validationMessage_.reset();
  previewRequest();
}

void WexoPosterizeDialog::setLevelsText(const std::string& text) {
  levelsText_ = text;
  const std::optional<std::int64_t> n = parseWholeNumberText(text);
  if (n && *n >= 2 && *n <= 255) setLevels(*n);
}

void WexoPosterizeDialog::setSliderLevels(std::int64_t levels) { setLevels(std::clamp<std::int64_t>(levels, 2, 255)); }

void WexoPosterizeDialog::setPreviewEnabled(bool on) {
  previewEnabled_ = on;
  if (on) {
    previewRequest();
    return;
  }
  validationMessage_.reset();
  if (closures_.onResetPreview) closures_.onResetPreview();
}

WexoPresetValues WexoPosterizeDialog::factoryPresetValues() const {
  return {{"levels", static_cast<double>(configuration_.levels)}};
}

WexoPresetValues WexoPosterizeDialog::presetValues() const { return {{"levels", static_cast<double>(levels_)}}; }

void WexoPosterizeDialog::applyPreset(const WexoPresetValues& values) {
  setLevels(std::clamp<std::int64_t>(values.intValue("levels", levels_), 2, 255));
}

void WexoPosterizeDialog::appear(const platform::UserDefaults& defaults) {
  const std::int64_t before = levels_;
  if (auto stored = loadPresetValues(kPresetControl, kDefaultPresetName, defaults)) applyPreset(*stored);
  if (levels_ == before) previewRequest();
}

void WexoPosterizeDialog::ok() {
  if (auto values = validate(); values && closures_.onApply) closures_.onApply(*values);
}

void WexoPosterizeDialog::cancelOrReset() {
  if (!optionHeld_) {
    if (closures_.onResetPreview) closures_.onResetPreview();
    if (closures_.onCancel) closures_.onCancel();
    return;
  }
  levels_ = configuration_.levels;
  levelsText_ = std::to_string(levels_);
  validationMessage_.reset();
  previewRequest();
}

}  // namespace brenlow
