/*
 * Holds an editable copy of the levels and the luminosity switch beside the configuration it was
 * opened with, which stays unchanged as the source for Reset. Slider and field edits meet in
 * storeLevel, while presets write the levels directly; both then go through previewRequest, which
 * checks the values before it hands them to onPreview. OK runs the same check before onApply.
 */
#include "Brenlow/models/dialogs/WexoColorBalanceDialog.h"

#include <algorithm>

#include "Brenlow/models/adjustments/adjustment_validation.h"
#include "Brenlow/models/dialogs/image_dialog_numbers.h"

namespace brenlow {

// The later members copy from configuration_, since the parameter has been moved from;
// configuration_ must stay declared before them.
WexoColorBalanceDialog::WexoColorBalanceDialog(WexoColorBalanceConfiguration configuration, Closures closures)
    : configuration_(std::move(configuration)),
      closures_(std::move(closures)),
      levels_(configuration_.levels),
      selectedBand_(configuration_.selectedBand),
      preserveLuminosity_(configuration_.preserveLuminosity) {}

std::int64_t WexoColorBalanceDialog::level(int axis) const {
  const auto band = static_cast<std::size_t>(selectedBand_);
  if (band >= levels_.size() || axis < 0 || static_cast<std::size_t>(axis) >= levels_[band].size()) return 0;
  return levels_[band][static_cast<std::size_t>(axis)];
}

std::string WexoColorBalanceDialog::levelText(int axis) const {
  const std::int64_t v = level(axis);
  return v >= 1 ? "+" + std::to_string(v) : std::to_string(v);
}

bool WexoColorBalanceDialog::validate() {
  WexoColorBalanceConfiguration current = configuration_;
  current.levels = levels_;
  current.selectedBand = selectedBand_;
  current.preserveLuminosity = preserveLuminosity_;
  return keep_check_sentence(current, validationMessage_);
}

void WexoColorBalanceDialog::previewRequest() {
  if (!previewEnabled_) return;
  if (validate() && closures_.onPreview) closures_.onPreview(values());
}

void WexoColorBalanceDialog::storeLevel(int axis, std::int64_t value) {
  const auto band = static_cast<std::size_t>(selectedBand_);
  if (band >= levels_.size() || axis < 0 || static_cast<std::size_t>(axis) >= levels_[band].size()) return;
  std::int64_t& slot = levels_[band][static_cast<std::size_t>(axis)];
  // An unchanged level stops here, so a slider reporting the same value again asks for no new
  // preview.
  if (slot == value) return;
  slot = value;
  validationMessage_.reset();
  previewRequest();
}

void WexoColorBalanceDialog::setSliderLevel(int axis, std::int64_t value) {
  // A negative range becomes 0, because std::clamp needs a lower bound that does not exceed the
  // upper one. With range 100, 130 is stored as 100.
  const std::int64_t range = std::max<std::int64_t>(configuration_.range, 0);
  storeLevel(axis, std::clamp(value, -range, range));
}

void WexoColorBalanceDialog::setLevelText(int axis, std::string_view text) {
  const std::optional<std::int64_t> n = read_whole_integer(trimmed_blanks(text));
  // Unlike with the slider, a value out of range is dropped, not clamped: with range 100, "130"
  // leaves the level as it was.
  if (!n || *n < -configuration_.range || *n > configuration_.range) return;
  storeLevel(axis, *n);
}

void WexoColorBalanceDialog::selectBand(ColorBalanceAdjustmentBand band) {
  selectedBand_ = band;
  validationMessage_.reset();
}

void WexoColorBalanceDialog::setPreserveLuminosity(bool on) {
  preserveLuminosity_ = on;
  previewRequest();
}

void WexoColorBalanceDialog::setPreviewEnabled(bool on) {
  // Set before the call below, because the callback handed over there ends in previewRequest,
  // which reads it.
  previewEnabled_ = on;
  closures_.previewSwitched(on, validationMessage_, [this] { previewRequest(); });
}

WexoPresetValues WexoColorBalanceDialog::presetParams(const std::vector<std::vector<std::int64_t>>& levels,
                                                      bool preserve) {
  WexoPresetValues values{{"preserve", preserve ? 1 : 0}};
  // Keys are band, then axis: the third axis of the first band is "l0.2".
  for (std::size_t b = 0; b < levels.size(); ++b)
    for (std::size_t a = 0; a < levels[b].size(); ++a)
      values.insert_or_assign("l" + std::to_string(b) + "." + std::to_string(a),
                              WexoPresetValue(static_cast<double>(levels[b][a])));
  return values;
}

void WexoColorBalanceDialog::applyPreset(const WexoPresetValues& values) {
  const std::int64_t range = std::max<std::int64_t>(configuration_.range, 0);
  for (std::size_t b = 0; b < levels_.size(); ++b)
    for (std::size_t a = 0; a < levels_[b].size(); ++a) {
      const std::string key = "l" + std::to_string(b) + "." + std::to_string(a);
      levels_[b][a] = std::clamp(values.intValue(key, levels_[b][a]), -range, range);
    }
  preserveLuminosity_ = values.boolValue("preserve", preserveLuminosity_);
  validationMessage_.reset();
  // One request after the loops, so a preset previews as a whole and not level by level.
  previewRequest();
}

void WexoColorBalanceDialog::appear(const platform::UserDefaults& defaults) {
  if (auto stored = loadPresetValues(kPresetControl, kDefaultPresetName, defaults)) applyPreset(*stored);
}

void WexoColorBalanceDialog::ok() {
  if (validate() && closures_.onApply) closures_.onApply(values());
}

void WexoColorBalanceDialog::cancelOrReset() {
  if (!optionHeld_) {
    closures_.cancel();
    return;
  }
  // Reset returns to the opening values but leaves the shown band as it is.
  levels_ = configuration_.levels;
  preserveLuminosity_ = configuration_.preserveLuminosity;
  validationMessage_.reset();
  if (!previewEnabled_) return;
  if (closures_.onResetPreview) closures_.onResetPreview();
  // Opening levels that are not the identity still change the image, so they are previewed again
  // after the reset.
  if (!isIdentityColorBalance(levels_) && validate() && closures_.onPreview) closures_.onPreview(values());
}

}  // namespace brenlow
