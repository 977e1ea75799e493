/*
 * Edits a colour table held in table_ until OK passes its bytes on. The grid's pointer reports are
 * turned into entry numbers; the end of the gesture then opens either the editor for one entry or
 * the prompt for a range. Edits by hand, ramps and loaded files set the preset to Custom, while
 * choosing a built-in name replaces the whole table.
 */
#include "Brenlow/models/dialogs/WexoColorTableDialog.h"

#include <cmath>
#include <memory>

#include "SkiaBridge/raster-facade/modes_and_profiles.h"

namespace brenlow {

WexoColorTableDialog::WexoColorTableDialog(Inputs inputs)
    : inputs_(std::move(inputs)),
      table_(inputs_.initial),
      preset_(inputs_.initialPreset.empty() ? std::string(kCustom) : inputs_.initialPreset) {}

std::vector<std::string> WexoColorTableDialog::presetMenuTitles() const {
  std::vector<std::string> titles{kCustom};
  titles.insert(titles.end(), inputs_.presetNames.begin(), inputs_.presetNames.end());
  return titles;
}

std::string WexoColorTableDialog::entryEditorTitle() const {
  return "Color Table Entry " + std::to_string(singleEntry_.value_or(0));
}

std::optional<std::int64_t> WexoColorTableDialog::entryIndex(double x, double y) {
  // A NaN would pass the range tests below, and converting it to an integer is undefined.
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  // An x of -1 gives column -1, outside the grid, where truncation would give column 0. The point
  // (50, 30) is column 2, row 1, so entry 18.
  const double column = std::floor(x / kCell), row = std::floor(y / kCell);
  constexpr double rows = 256.0 / kColumns;
  if (column < 0 || column >= kColumns || row < 0 || row >= rows) return std::nullopt;
  const std::int64_t index = static_cast<std::int64_t>(column) + static_cast<std::int64_t>(row) * kColumns;
  if (index >= 256) return std::nullopt;
  return index;
}

std::optional<WexoColorTableRange> WexoColorTableDialog::dragRun() const {
  if (!dragStart_ || !dragEnd_ || *dragStart_ == *dragEnd_) return std::nullopt;
  return WexoColorTableRange{std::min(*dragStart_, *dragEnd_), std::max(*dragStart_, *dragEnd_)};
}

void WexoColorTableDialog::gestureChanged(double startX, double startY, double x, double y) {
  if (!dragStart_) dragStart_ = entryIndex(startX, startY);
  if (auto over = entryIndex(x, y)) dragEnd_ = over;
}

void WexoColorTableDialog::gestureEnded(double startX, double startY, double x, double y) {
  const std::optional<std::int64_t> start = dragStart_ ? dragStart_ : entryIndex(startX, startY);
  if (start) {
    // A release outside the grid counts as one on the start entry and so opens the editor.
    const std::int64_t end = entryIndex(x, y).value_or(*start);
    if (end == *start) {
      openEntryEditor(*start);
    } else {
      const std::int64_t lo = std::min(*start, end), hi = std::max(*start, end);
      // The prompt starts from the colours now at both ends, in table order even when dragged
      // backwards: from 40 to 12 gives lo 12 and hi 40.
      rangeFrom_ = table_.color(lo);
      rangeTo_ = table_.color(hi);
      rangePrompt_ = WexoColorTableRange{lo, hi};
    }
  }
  dragStart_.reset();
  dragEnd_.reset();
}

void WexoColorTableDialog::openEntryEditor(std::int64_t index) {
  singleEntry_ = index;
  // The colour and the preset are noted before any edit so that cancelEntryEdit can bring them
  // back.
  singleSeedHex_ = colorTableHexText(table_.color(index));
  singleSeedPreset_ = preset_;
  singleOpen_ = true;
}

void WexoColorTableDialog::setEntry(std::int64_t index, const std::string& hex) {
  std::uint32_t rgb = 0;
  if (!parseColorTableHexText(hex, &rgb)) return;
  table_.setEntry(index, rgb);
}

void WexoColorTableDialog::entryColorChanged(const std::string& hex) {
  if (!singleEntry_) return;
  setEntry(*singleEntry_, hex);
  preset_ = kCustom;
}

void WexoColorTableDialog::entryEditorOK(const std::string& hex) {
  entryColorChanged(hex);
  singleOpen_ = false;
}

void WexoColorTableDialog::cancelEntryEdit() {
  if (singleEntry_) setEntry(*singleEntry_, singleSeedHex_);
  // Edits have set preset_ to Custom, so going back to a built-in name also reloads its table; for
  // Custom nothing is reloaded and the line above restores the colour.
  choosePreset(singleSeedPreset_);
  singleOpen_ = false;
}

void WexoColorTableDialog::applyRange() {
  if (!rangePrompt_) return;
  const std::vector<std::uint8_t> ramp = skiabridge::ModesAndProfiles::tablePickRange(
      table_.data(), rangePrompt_->lo, rangePrompt_->hi, rangeFrom_ & 0xFFFFFF, rangeTo_ & 0xFFFFFF);
  // Anything shorter than a full table is refused, since WexoColorTableModel would leave the rest
  // black.
  if (ramp.size() >= WexoColorTableModel::kBytes) {
    table_ = WexoColorTableModel(ramp);
    preset_ = kCustom;
    validation_.reset();
  } else {
    validation_ = "The range could not be applied.";
  }
  rangePrompt_.reset();
}

void WexoColorTableDialog::choosePreset(const std::string& name) {
  const bool changed = name != preset_;
  preset_ = name;
  if (changed) presetChanged(name);
}

void WexoColorTableDialog::presetChanged(const std::string& name) {
  if (name == kCustom || !inputs_.presetBytes) return;
  if (std::optional<std::vector<std::uint8_t>> bytes = inputs_.presetBytes(name)) table_ = WexoColorTableModel(*bytes);
}

void WexoColorTableDialog::load() {
  if (!inputs_.onLoad) return;
  // The opener runs its panel inside the call, so the completion runs while the dialog lives.
  inputs_.onLoad([this](const std::vector<std::uint8_t>& data) { tableLoaded(data); });
}

void WexoColorTableDialog::tableLoaded(const std::vector<std::uint8_t>& data) {
  // A short file leaves the table and the preset untouched; a longer one is cut to its first 768
  // bytes.
  if (data.size() < WexoColorTableModel::kBytes) {
    validation_ = "That is not an ACT colour table (.act).";
    return;
  }
  validation_.reset();
  table_ = WexoColorTableModel(data);
  preset_ = kCustom;
}

void WexoColorTableDialog::save() const {
  if (inputs_.onSave) inputs_.onSave(table_.data());
}

void WexoColorTableDialog::ok() const {
  if (inputs_.onApply) inputs_.onApply(table_.data());
}

void WexoColorTableDialog::cancel() const {
  if (inputs_.onCancel) inputs_.onCancel();
}

}  // namespace brenlow
