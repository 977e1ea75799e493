/*
 * Keeps the ink table and the method in values_, and hands that whole struct to the preview and
 * apply closures. Controls address a cell by ink alone; family_ picks the row. Edits, presets and
 * seeds are clamped on the way in, so the table stays nine rows of four within the ink range,
 * which the unchecked indexing in cell() and setCell() relies on. The opener seeds first, then
 * appear() may lay a stored default preset over the seeds.
 */
#include "Brenlow/models/dialogs/WexoSelectiveColorDialog.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Brenlow/models/dialogs/image_dialog_numbers.h"

namespace brenlow {

namespace {

constexpr char kInkLetters[4] = {'c', 'm', 'y', 'k'};

// Family 0 with ink 3 gives "f0.k". These keys name the cells in presets, so changing the format
// would orphan stored ones. The ink must be 0 to 3.
std::string cell_key(std::size_t family, std::size_t ink) {
  return "f" + std::to_string(family) + "." + kInkLetters[ink];
}

std::int64_t clamp_ink(std::int64_t v) {
  return std::clamp(v, WexoSelectiveColorInkField::kMin, WexoSelectiveColorInkField::kMax);
}

}  // namespace

const std::vector<std::string>& selectiveColorFamilyNames() {
  static const std::vector<std::string> names = {"Reds",  "Yellows", "Greens",   "Cyans", "Blues",
                                                 "Magentas", "Whites", "Neutrals", "Blacks"};
  return names;
}

const std::vector<std::string>& selectiveColorInkLabels() {
  static const std::vector<std::string> labels = {"Cyan:", "Magenta:", "Yellow:", "Black:"};
  return labels;
}

std::vector<std::int32_t> int32Rows(const WexoSelectiveColorTable& adjust) {
  std::vector<std::int32_t> out;
  for (const auto& row : adjust)
    for (std::int64_t v : row)
      out.push_back(static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                                       std::numeric_limits<std::int32_t>::max())));
  return out;
}

WexoPresetValues selectiveColorPresetDictionary(const WexoSelectiveColorTable& adjust, bool relative) {
  WexoPresetValues values{{"relative", relative ? 1 : 0}};
  // A table with fewer rows or columns simply yields fewer keys, and applyPreset leaves the cells
  // of absent keys as they are.
  for (std::size_t i = 0; i < adjust.size() && i < 9; ++i)
    for (std::size_t j = 0; j < adjust[i].size() && j < 4; ++j)
      values.insert_or_assign(cell_key(i, j), WexoPresetValue(static_cast<double>(adjust[i][j])));
  return values;
}

std::string WexoSelectiveColorInkField::shownText(std::int64_t value) {
  return value > 0 ? "+" + std::to_string(value) : std::to_string(value);
}

std::optional<std::int64_t> WexoSelectiveColorInkField::parseEntry(std::string_view raw) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // The minus sign U+2212 takes three bytes in UTF-8: i += 2 here and the loop's own ++i step
    // over all of them.
    if (raw.compare(i, 3, "\xE2\x88\x92") == 0) {
      text += '-';
      i += 2;
    } else {
      text += raw[i];
    }
  }
  std::string_view view = text;
  // Returns how many bytes to drop at one end: 1 for a blank, tab or percent sign, 2 for a
  // no-break space in UTF-8, and 0 when nothing is left to trim, which ends the loops below.
  const auto trims = [](std::string_view v, bool front) {
    if (v.empty()) return std::size_t(0);
    if (front) {
      if (v.front() == ' ' || v.front() == '\t' || v.front() == '%') return std::size_t(1);
      if (v.compare(0, 2, "\xC2\xA0") == 0) return std::size_t(2);
    } else {
      if (v.back() == ' ' || v.back() == '\t' || v.back() == '%') return std::size_t(1);
      if (v.size() >= 2 && v.compare(v.size() - 2, 2, "\xC2\xA0") == 0) return std::size_t(2);
    }
    return std::size_t(0);
  };
  for (std::size_t n; (n = trims(view, true)) != 0;) view.remove_prefix(n);
  for (std::size_t n; (n = trims(view, false)) != 0;) view.remove_suffix(n);
  // Traced for " +30 %": trimming leaves "+30", this leaves "30", and the result is 30. A lone "+"
  // or "%" ends up empty and gives no value.
  if (!view.empty() && view.front() == '+') view.remove_prefix(1);
  if (view.empty()) return std::nullopt;
  const std::optional<std::int64_t> n = read_whole_integer(view);
  if (!n) return std::nullopt;
  return clamp_ink(*n);
}

std::int64_t WexoSelectiveColorInkField::step(std::int64_t base, bool up, bool shift, bool alt) {
  std::int64_t amount = shift ? 10 : 1;
  // Alt divides the step by ten: Shift's 10 becomes 1, while a plain 1 would round to 0 and is
  // raised back to 1.
  if (alt) amount = std::max<std::int64_t>(1, std::llround(static_cast<double>(amount) / 10.0));
  return clamp_ink(up ? base + amount : base - amount);
}

std::int64_t selectiveColorSliderValue(double x, double width) {
  const double w = std::max(width, 1.0);
  // For a width of 216 the track is 200 long: x = 8 gives -100, x = 108 gives 0 and x = 208 gives
  // 100. The inner maximum keeps the divisor at 1 or more for sliders narrower than their margins.
  const double v = (x - 8.0) / std::max(1.0, w - 16.0) * 200.0 - 100.0;
  if (!std::isfinite(v)) return 0;
  // The wide clamp comes before the cast because converting a double outside the integer's range
  // is undefined; clamp_ink then applies the real limits.
  return clamp_ink(static_cast<std::int64_t>(std::round(std::clamp(v, -1e6, 1e6))));
}

WexoSelectiveColorDialog::WexoSelectiveColorDialog(Closures closures, std::string title)
    : closures_(std::move(closures)), title_(std::move(title)) {}

void WexoSelectiveColorDialog::seedAdjust(const std::optional<WexoSelectiveColorTable>& adjust) {
  // No table keeps the current one. A given table replaces it entirely, with 0 in cells it lacks,
  // and no preview is sent.
  if (!adjust) return;
  // Kept nine rows of four so every cell the controls bind exists.
  WexoSelectiveColorTable table(9, std::vector<std::int64_t>(4, 0));
  for (std::size_t i = 0; i < 9 && i < adjust->size(); ++i)
    for (std::size_t j = 0; j < 4 && j < (*adjust)[i].size(); ++j) table[i][j] = clamp_ink((*adjust)[i][j]);
  values_.adjust = std::move(table);
}

void WexoSelectiveColorDialog::seedRelative(std::optional<bool> relative) {
  if (relative) values_.relative = *relative;
}

std::int64_t WexoSelectiveColorDialog::cell(int ink) const {
  if (ink < 0 || ink > 3) return 0;
  return values_.adjust[static_cast<std::size_t>(family_)][static_cast<std::size_t>(ink)];
}

bool WexoSelectiveColorDialog::setCell(int ink, std::int64_t value) {
  if (ink < 0 || ink > 3) return false;
  std::int64_t& slot = values_.adjust[static_cast<std::size_t>(family_)][static_cast<std::size_t>(ink)];
  const std::int64_t clamped = clamp_ink(value);
  // Compared after clamping, so setting 150 on a cell already at 100 counts as no change and sends
  // no preview.
  if (slot == clamped) return false;
  slot = clamped;
  previewIfEnabled();
  return true;
}

// The clamp keeps family_ a valid row index for cell() and setCell().
void WexoSelectiveColorDialog::setFamily(int family) { family_ = std::clamp(family, 0, 8); }

void WexoSelectiveColorDialog::setRelative(bool relative) {
  if (values_.relative == relative) return;
  values_.relative = relative;
  previewIfEnabled();
}

void WexoSelectiveColorDialog::previewIfEnabled() {
  if (previewEnabled_ && closures_.onPreview) closures_.onPreview(values_);
}

void WexoSelectiveColorDialog::setPreviewEnabled(bool on) {
  previewEnabled_ = on;
  if (on) {
    // Turning the preview on shows the current values at once, without waiting for the next edit.
    if (closures_.onPreview) closures_.onPreview(values_);
  } else if (closures_.onResetPreview) {
    closures_.onResetPreview();
  }
}

WexoPresetValues WexoSelectiveColorDialog::factoryPresetValues() const {
  return selectiveColorPresetDictionary(WexoSelectiveColorValues{}.adjust, true);
}

void WexoSelectiveColorDialog::applyPreset(const WexoPresetValues& values) {
  values_.relative = values.boolValue("relative", values_.relative);
  WexoSelectiveColorTable table = values_.adjust;
  // Cells are written to a copy rather than through setCell, so a preset causes one preview
  // instead of one per changed cell. Keys the preset lacks keep their current value.
  for (std::size_t i = 0; i < 9; ++i)
    for (std::size_t j = 0; j < 4; ++j) table[i][j] = clamp_ink(values.intValue(cell_key(i, j), table[i][j]));
  values_.adjust = std::move(table);
  previewIfEnabled();
}

void WexoSelectiveColorDialog::appear(const platform::UserDefaults& defaults) {
  // Call after the seeds: a stored default preset overrides them. With none stored, the seeds
  // stand and no preview is sent from here.
  if (auto stored = loadPresetValues(kPresetControl, kDefaultPresetName, defaults)) applyPreset(*stored);
}

void WexoSelectiveColorDialog::ok() {
  if (closures_.onApply) closures_.onApply(values_);
}

void WexoSelectiveColorDialog::cancelOrReset() {
  if (optionHeld_) {
    // Reset restores the table and the method but keeps the shown family and the preview setting.
    values_ = WexoSelectiveColorValues{};
    // An all-zero table changes nothing: removing the preview stands for it.
    if (previewEnabled_ && closures_.onResetPreview) closures_.onResetPreview();
    return;
  }
  closures_.cancel();
}

}  // namespace brenlow
