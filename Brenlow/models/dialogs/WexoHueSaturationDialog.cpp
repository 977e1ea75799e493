/*
 * Holds the master shifts and six rows of range shifts, and passes them to the opener's closures
 * as previews or as the final result. editRange_ selects what the sliders edit: 0 is the master, 1
 * to 6 are rows 0 to 5 of rangeValues_. Edits, Colorize and presets change the state first and
 * then go through previewRequest, which validates before it calls onPreview. ok validates in the
 * same way before onApply. Colorize works with the master alone, so turning it on moves editRange_
 * back to 0.
 */
#include "Brenlow/models/dialogs/WexoHueSaturationDialog.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/models/adjustments/adjustment_validation.h"

namespace brenlow {

const std::vector<std::string>& WexoHueSaturationDialog::rangeTitles() {
  static const std::vector<std::string> titles = {"Master", "R", "Y", "G", "C", "B", "M"};
  return titles;
}

// The working values are copied from configuration_, not from the moved-from parameter, so
// configuration_ must stay declared before them in the class. It keeps the opening values for a
// later reset.
WexoHueSaturationDialog::WexoHueSaturationDialog(WexoHueSaturationConfiguration configuration, Closures closures)
    : configuration_(std::move(configuration)),
      closures_(std::move(closures)),
      hue_(configuration_.hue),
      saturation_(configuration_.saturation),
      lightness_(configuration_.lightness),
      colorize_(configuration_.colorize),
      rangeValues_(normalizedHueSaturationRanges(configuration_.rangeValues)) {}

WexoHueSaturationValues WexoHueSaturationDialog::values() const {
  return {hue_, saturation_, lightness_, colorize_, normalizedHueSaturationRanges(rangeValues_)};
}

// Expects which to be 0, 1 or 2, since a range row is indexed with it unchecked. With editRange_ 3
// ("G") and which 1, this reads rangeValues_[2][1].
std::int64_t WexoHueSaturationDialog::editedValue(int which) const {
  if (editRange_ == 0) return which == 0 ? hue_ : which == 1 ? saturation_ : lightness_;
  return rangeValues_[static_cast<std::size_t>(editRange_ - 1)][static_cast<std::size_t>(which)];
}

// Stores the value without clamping; the check happens in validate, when the preview is requested
// or OK is pressed.
void WexoHueSaturationDialog::setEditedValue(int which, std::int64_t value) {
  if (editRange_ == 0) {
    (which == 0 ? hue_ : which == 1 ? saturation_ : lightness_) = value;
  } else {
    rangeValues_[static_cast<std::size_t>(editRange_ - 1)][static_cast<std::size_t>(which)] = value;
  }
  previewRequest();
}

std::pair<std::int64_t, std::int64_t> WexoHueSaturationDialog::sliderRange(int which) const {
  const std::int64_t range = configuration_.range;
  if (which == 0) return {-180, 180};
  // Colorize takes saturation as an amount from 0 up, not as a signed shift. The range rows keep
  // the signed extent.
  if (which == 1 && colorize_ && editRange_ == 0) return {0, range};
  return {-range, range};
}

std::string WexoHueSaturationDialog::rangeHelp(std::int64_t range) const {
  if (range == 0) return "The whole hue circle";
  if (colorize_) return "Colour ranges are not available while colorizing";
  return "Adjust only the " + rangeTitles()[static_cast<std::size_t>(range)] + " hue range";
}

void WexoHueSaturationDialog::setEditRange(std::int64_t range) {
  // The bounds keep editRange_ - 1 a valid row index, and rangeEnabled refuses the six ranges
  // while colorizing. A refused choice leaves the current one.
  if (range < 0 || range > 6 || !rangeEnabled(range)) return;
  editRange_ = range;
}

void WexoHueSaturationDialog::setColorize(bool on) {
  // The two modes read saturation differently, so the old number is not carried over: colorizing
  // starts at the full range, leaving it starts at no shift.
  saturation_ = on ? configuration_.range : 0;
  colorize_ = on;
  if (on) editRange_ = 0;
  validationMessage_.reset();
  previewRequest();
}

void WexoHueSaturationDialog::setPreviewEnabled(bool on) {
  // Set before the closure runs, because the previewRequest handed to it reads this flag.
  previewEnabled_ = on;
  closures_.previewSwitched(on, validationMessage_, [this] { previewRequest(); });
}

std::array<double, 3> WexoHueSaturationDialog::sampleHSB() const {
  // Colorize shows the hue itself; otherwise the sample is the shift plus 180, so a shift of 0
  // gives 180 degrees, or 0.5.
  std::int64_t degrees = (colorize_ ? hue_ : hue_ + 180) % 360;
  // The remainder keeps the sign in C++: a colorize hue of -30 stays -30 and becomes 330 here,
  // returned as about 0.917.
  if (degrees < 0) degrees += 360;
  // Signed shifts are centred: -100 gives 0, 0 gives 0.5 and 100 gives 1. A colorize saturation of
  // 40 gives 0.4.
  const double saturation = colorize_ ? static_cast<double>(std::max<std::int64_t>(saturation_, 0)) / 100.0
                                      : std::clamp(static_cast<double>(saturation_) / 200.0 + 0.5, 0.0, 1.0);
  const double brightness = std::clamp(static_cast<double>(lightness_) / 200.0 + 0.5, 0.0, 1.0);
  return {static_cast<double>(degrees) / 360.0, saturation, brightness};
}

WexoPresetValues WexoHueSaturationDialog::presetOf(std::int64_t hue, std::int64_t saturation, std::int64_t lightness,
                                                   bool colorize,
                                                   const std::vector<std::vector<std::int64_t>>& ranges) {
  WexoPresetValues values = {{"hue", static_cast<double>(hue)},
                             {"saturation", static_cast<double>(saturation)},
                             {"lightness", static_cast<double>(lightness)},
                             {"colorize", colorize ? 1.0 : 0.0}};
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    // A row without all three numbers adds no keys. Rows count from 0, so "r0" belongs to range 1,
    // the "R" title.
    if (ranges[i].size() < 3) continue;
    const std::string key = "r" + std::to_string(i);
    values.insert_or_assign(key + ".h", WexoPresetValue(static_cast<double>(ranges[i][0])));
    values.insert_or_assign(key + ".s", WexoPresetValue(static_cast<double>(ranges[i][1])));
    values.insert_or_assign(key + ".l", WexoPresetValue(static_cast<double>(ranges[i][2])));
  }
  return values;
}

WexoPresetValues WexoHueSaturationDialog::factoryPresetValues() const {
  return presetOf(configuration_.hue, configuration_.saturation, configuration_.lightness, configuration_.colorize,
                  configuration_.rangeValues);
}

WexoPresetValues WexoHueSaturationDialog::presetValues() const {
  return presetOf(hue_, saturation_, lightness_, colorize_, rangeValues_);
}

void WexoHueSaturationDialog::applyPreset(const WexoPresetValues& values) {
  const std::int64_t range = configuration_.range;
  // Read first, because it decides the limits for saturation below: a preset saturation of -40
  // becomes 0 with Colorize on and stays -40 with it off, given a range of 100.
  colorize_ = values.boolValue("colorize", colorize_);
  if (colorize_) editRange_ = 0;
  hue_ = std::clamp<std::int64_t>(values.intValue("hue", hue_), -180, 180);
  saturation_ = colorize_ ? std::clamp<std::int64_t>(values.intValue("saturation", saturation_), 0, range)
                          : std::clamp<std::int64_t>(values.intValue("saturation", saturation_), -range, range);
  lightness_ = std::clamp<std::int64_t>(values.intValue("lightness", lightness_), -range, range);
  // Relies on rangeValues_ holding six rows of three numbers, the shape expected from
  // normalizedHueSaturationRanges.
  for (std::size_t i = 0; i < 6; ++i) {
    const std::string key = "r" + std::to_string(i);
    std::vector<std::int64_t>& row = rangeValues_[i];
    row[0] = std::clamp<std::int64_t>(values.intValue(key + ".h", row[0]), -180, 180);
    row[1] = std::clamp<std::int64_t>(values.intValue(key + ".s", row[1]), -range, range);
    row[2] = std::clamp<std::int64_t>(values.intValue(key + ".l", row[2]), -range, range);
  }
  validationMessage_.reset();
  previewRequest();
}

void WexoHueSaturationDialog::appear(const platform::UserDefaults& defaults) {
  if (auto stored = loadPresetValues(kPresetControl, kDefaultPresetName, defaults)) applyPreset(*stored);
}

bool WexoHueSaturationDialog::validate() {
  // Checks a copy of the configuration carrying the current values, so configuration_ keeps the
  // opening values that a reset needs.
  WexoHueSaturationConfiguration checked = configuration_;
  checked.hue = hue_;
  checked.saturation = saturation_;
  checked.lightness = lightness_;
  checked.colorize = colorize_;
  checked.rangeValues = normalizedHueSaturationRanges(rangeValues_);
  return keep_check_sentence(checked, validationMessage_);
}

void WexoHueSaturationDialog::previewRequest() {
  // With the preview off, validate is not run, so the validation message does not change.
  if (previewEnabled_ && validate() && closures_.onPreview) closures_.onPreview(values());
}

void WexoHueSaturationDialog::ok() {
  if (validate() && closures_.onApply) closures_.onApply(values());
}

void WexoHueSaturationDialog::cancelOrReset() {
  if (!optionHeld_) {
    closures_.cancel();
    return;
  }
  hue_ = configuration_.hue;
  saturation_ = configuration_.saturation;
  lightness_ = configuration_.lightness;
  colorize_ = configuration_.colorize;
  rangeValues_ = normalizedHueSaturationRanges(configuration_.rangeValues);
  validationMessage_.reset();
  // With the preview off a reset changes the dialog's values and calls neither preview closure.
  if (!previewEnabled_) return;
  if (closures_.onResetPreview) closures_.onResetPreview();
  // The opening values may themselves be an adjustment; they are previewed again after the reset
  // unless they change nothing.
  if (!values().isIdentity() && validate() && closures_.onPreview) closures_.onPreview(values());
}

}  // namespace brenlow
