#include "Brenlow/models/dialogs/WexoThresholdDialog.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/models/adjustments/adjustment_validation.h"

namespace brenlow {

ThresholdHistogramGeometry thresholdHistogramGeometry(const std::vector<std::uint32_t>& histogram,
                                                      std::int64_t level, double w, double h) {
  ThresholdHistogramGeometry g;
  g.plotHeight = h - 18;
  const std::size_t count = std::min<std::size_t>(histogram.size(), 256);
  double scale = 0;
  for (std::size_t i = 0; i < count; ++i) scale = std::max(scale, static_cast<double>(histogram[i]));
  if (scale < 1) scale = 1;
  const double room = std::max(g.plotHeight - 4, 1.0);
  for (std::size_t i = 0; i < count; ++i) {
    const double b = histogram[i] / scale * room;
    g.bars.push_back({static_cast<double>(i) * w / 256, g.plotHeight - b - 1, std::max(w / 256, 1.0), b});
  }
  g.markerX = static_cast<double>(level) / 255 * w;
  return g;
}

std::int64_t thresholdLevelAt(double x, double width) {
  const double w = std::max(width, 1.0);
  const double v = std::round(std::clamp(x, 0.0, w) / w * 255);
  return std::clamp<std::int64_t>(static_cast<std::int64_t>(v), 1, 255);
}

WexoThresholdDialog::WexoThresholdDialog(WexoThresholdConfiguration configuration, Closures closures)
    : configuration_(std::move(configuration)),
      closures_(std::move(closures)),
      levelText_(std::to_string(configuration_.thresholdLevel)),
      thresholdLevel_(configuration_.thresholdLevel) {}

std::optional<WexoThresholdValues> WexoThresholdDialog::validate() {
  std::int64_t level = 0;
  std::string sentence;
  if (!validateThresholdText(levelText_, configuration_, &level, &sentence)) {
    validationMessage_ = sentence;
    return std::nullopt;
  }
  validationMessage_.reset();
  return WexoThresholdValues{level};
}

void WexoThresholdDialog::previewRequest() {
  if (!previewEnabled_) return;
  if (auto values = validate(); values && closures_.onPreview) closures_.onPreview(*values);
}

void WexoThresholdDialog::setLevel(std::int64_t level) {
  const std::string text = std::to_string(level);
  if (level == thresholdLevel_ && levelText_ == text) return;
  thresholdLevel_ = level;
  levelText_ = text;
  validationMessage_.reset();
  previewRequest();
}

void WexoThresholdDialog::setLevelText(const std::string& text) {
  levelText_ = text;
  const std::optional<std::int64_t> n = parseWholeNumberText(text);
  if (n && *n >= 1 && *n <= 255) setLevel(*n);
}

void WexoThresholdDialog::setMarkerLevel(std::int64_t level) { setLevel(std::clamp<std::int64_t>(level, 1, 255)); }

void WexoThresholdDialog::setPreviewEnabled(bool on) {
  previewEnabled_ = on;
  if (on) {
    previewRequest();
    return;
  }
  validationMessage_.reset();
  if (closures_.onResetPreview) closures_.onResetPreview();
}

WexoPresetValues WexoThresholdDialog::factoryPresetValues() const {
  return {{"level", static_cast<double>(configuration_.thresholdLevel)}};
}

WexoPresetValues WexoThresholdDialog::presetValues() const {
  return {{"level", static_cast<double>(thresholdLevel_)}};
}

void WexoThresholdDialog::applyPreset(const WexoPresetValues& values) {
  setLevel(std::clamp<std::int64_t>(values.intValue("level", thresholdLevel_), 1, 255));
}

void WexoThresholdDialog::appear(const platform::UserDefaults& defaults) {
  const std::int64_t before = thresholdLevel_;
  if (auto stored = loadPresetValues(kPresetControl, kDefaultPresetName, defaults)) applyPreset(*stored);
  if (thresholdLevel_ == before) previewRequest();
}

void WexoThresholdDialog::ok() {
  if (auto values = validate(); values && closures_.onApply) closures_.onApply(*values);
}

void WexoThresholdDialog::cancelOrReset() {
  if (!optionHeld_) {
    if (closures_.onResetPreview) closures_.onResetPreview();
    if (closures_.onCancel) closures_.onCancel();
    return;
  }
  thresholdLevel_ = configuration_.thresholdLevel;
  levelText_ = std::to_string(thresholdLevel_);
  validationMessage_.reset();
  previewRequest();
}

}  // namespace brenlow
