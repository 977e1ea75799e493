/*
 * Keeps a proposed pixel size and resolution beside the opening ones, together with the texts of
 * their fields. Typing stores the text as it is, and the number behind it changes when the text
 * reads as an acceptable value. A side goes through acceptSide, which can also derive the other
 * side from the document's proportions. ok hands over the accepted numbers without parsing the
 * texts again, and the size lines are computed from the same numbers.
 */
#include "Brenlow/models/dialogs/WexoImageSizeDialog.h"

#include "Brenlow/models/dialogs/WexoWholeNumber.h"
#include "Brenlow/models/dialogs/image_dialog_numbers.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "raster-engine/document/divuz_document.h"

namespace brenlow {

namespace {

constexpr const char* kNotPositive = "Width, height and resolution must be greater than zero.";

// The two sides have separate limits, so a derived partner is checked with the opposite flag.
constexpr std::int64_t limit_of(bool height) {
  return height ? photodoc::kMaxDocumentHeight : photodoc::kMaxDocumentWidth;
}

}  // namespace

// The menu order differs from the codes: the first entry, "Automatic", is code 3. Use the entry's
// code, not its position, for setInterpRaw.
const std::array<WexoImageSizeDialog::InterpItem, 5>& WexoImageSizeDialog::interpolationItems() {
  static const std::array<InterpItem, 5> items = {{
      {"Automatic", 3},
      {"Nearest Neighbor", 0},
      {"Bilinear", 1},
      {"Bicubic", 2},
      {"Lanczos", 4},
  }};
  return items;
}

WexoImageSizeDialog::WexoImageSizeDialog(std::int64_t rows, std::int64_t cols, double dpi, Callbacks callbacks)
    : rows_(rows),
      cols_(cols),
      dpi_(dpi),
      callbacks_(std::move(callbacks)),
      new_rows_(rows),
      new_cols_(cols),
      new_dpi_(dpi),
      rows_text_(std::to_string(rows)),
      cols_text_(std::to_string(cols)),
      dpi_text_(formatNumber3(dpi)) {}

// Changes nothing until the value and its partner have both passed, so a refused edit leaves the
// last accepted size. The edited side's text is left alone, to avoid rewriting it while the user
// types.
bool WexoImageSizeDialog::acceptSide(std::int64_t value, bool height) {
  // Sizes the document cannot take are refused like sizes below one pixel.
  if (value < 1 || value > limit_of(height)) return false;
  std::int64_t other = height ? new_cols_ : new_rows_;
  if (constrain_) {
    // Fits against the opening size, not the last proposed one, so rounding does not build up over
    // successive edits.
    const std::vector<std::int32_t> fit = skiabridge::WexoDivuzModel::fitDimensions(
        rows_, cols_, height ? value : new_rows_, height ? new_cols_ : value, height);
    if (fit.size() != 2) return false;
    // The answer is rows first, then columns. If typing a width of 300 yields {200, 300}, the new
    // height is fit[0], 200.
    other = height ? fit[1] : fit[0];
    if (other < 1 || other > limit_of(!height)) return false;
  }
  if (height) {
    new_rows_ = value;
    if (constrain_) {
      new_cols_ = other;
      cols_text_ = std::to_string(other);
    }
  } else {
    new_cols_ = value;
    if (constrain_) {
      new_rows_ = other;
      rows_text_ = std::to_string(other);
    }
  }
  validationMessage_.reset();
  return true;
}

void WexoImageSizeDialog::editWidth(const std::string& text) {
  cols_text_ = text;
  const std::optional<std::int64_t> value = readWholeNumber(text);
  // Text that still reads as the current width skips the rule, so the height is not derived again
  // from an unchanged number.
  if (value && *value != new_cols_) acceptSide(*value, false);
  notify();
}

void WexoImageSizeDialog::editHeight(const std::string& text) {
  rows_text_ = text;
  const std::optional<std::int64_t> value = readWholeNumber(text);
  if (value && *value != new_rows_) acceptSide(*value, true);
  notify();
}

void WexoImageSizeDialog::editResolution(const std::string& text) {
  dpi_text_ = text;
  const std::optional<double> value = read_finite_number(trimmed_blanks(text, true));
  // Zero, negative or unreadable text stays in the field while new_dpi_ keeps the last accepted
  // resolution.
  if (value && *value > 0) {
    new_dpi_ = *value;
    validationMessage_.reset();
  }
  notify();
}

void WexoImageSizeDialog::setConstrain(bool on) {
  // Does not adjust the current size; the proportions apply from the next accepted side.
  constrain_ = on;
  notify();
}

void WexoImageSizeDialog::setResample(bool on) {
  resample_ = on;
  // Without resampling the pixel count cannot change, so both sides return to the opening size.
  // The resolution is kept.
  if (!on) {
    new_rows_ = rows_;
    new_cols_ = cols_;
    rows_text_ = std::to_string(rows_);
    cols_text_ = std::to_string(cols_);
  }
  notify();
}

void WexoImageSizeDialog::setInterpRaw(std::int64_t code) {
  interp_raw_ = code;
  notify();
}

void WexoImageSizeDialog::setUnit(int unit) {
  unit_ = unit >= 0 && unit <= 5 ? unit : 0;
  notify();
}

void WexoImageSizeDialog::setShowAuto(bool shown) {
  show_auto_ = shown;
  notify();
}

void WexoImageSizeDialog::setAutoLPIText(const std::string& text) {
  auto_lpi_text_ = text;
  notify();
}

void WexoImageSizeDialog::setAutoQuality(std::int64_t quality) {
  auto_quality_ = quality;
  notify();
}

void WexoImageSizeDialog::applyAuto() {
  // Unreadable text counts as 133, the field's initial value.
  const double lpi = read_finite_number(trimmed_blanks(auto_lpi_text_, true)).value_or(133);
  const double resolution = callbacks_.autoResolution ? callbacks_.autoResolution(lpi, auto_quality_) : 0;
  show_auto_ = false;
  // Takes the same path as typing, so the field and new_dpi_ follow one rule. Its notification
  // also covers the closed popover.
  editResolution(formatNumber3(resolution));
}

void WexoImageSizeDialog::ok() {
  // Accepted edits are positive, so this check can fail only on numbers the dialog was opened
  // with.
  if (new_rows_ > 0 && new_cols_ > 0 && new_dpi_ > 0) {
    if (callbacks_.onApply) callbacks_.onApply({new_rows_, new_cols_, new_dpi_, resample_, interp_raw_});
    return;
  }
  validationMessage_ = kNotPositive;
  notify();
}

void WexoImageSizeDialog::cancelOrReset() {
  if (!optionHeld_) {
    if (callbacks_.onCancel) callbacks_.onCancel();
    return;
  }
  // Reset restores the size, resolution, proportions, resampling and interpolation; the print unit
  // and the Auto Resolution entries stay as chosen.
  new_rows_ = rows_;
  new_cols_ = cols_;
  new_dpi_ = dpi_;
  rows_text_ = std::to_string(rows_);
  cols_text_ = std::to_string(cols_);
  dpi_text_ = formatNumber3(dpi_);
  constrain_ = true;
  resample_ = true;
  interp_raw_ = 3;
  validationMessage_.reset();
  notify();
}

std::string WexoImageSizeDialog::sizeLine(const char* prefix, std::int64_t rows, std::int64_t cols, double dpi) const {
  // Without a callback both sizes are given as zero bytes.
  const auto [flat, layered] = callbacks_.sizeInfo ? callbacks_.sizeInfo(rows, cols, dpi)
                                                   : std::pair<std::uint64_t, std::uint64_t>{0, 0};
  return std::string(prefix) + formatByteSize(flat) + " (" + formatByteSize(layered) + " with layers)";
}

std::string WexoImageSizeDialog::currentSizeLine() const { return sizeLine("Current Size: ", rows_, cols_, dpi_); }

std::string WexoImageSizeDialog::currentDetailLine() const {
  return "Width: " + std::to_string(cols_) + " px    Height: " + std::to_string(rows_) +
         " px    Resolution: " + formatNumber3(dpi_) + " ppi";
}

std::string WexoImageSizeDialog::newSizeLine() const { return sizeLine("New Size: ", new_rows_, new_cols_, new_dpi_); }

// Width comes first, and the new resolution is used, so the text follows a resolution edit even
// when the pixels stay the same.
std::string WexoImageSizeDialog::printSizeText() const {
  const double w = skiabridge::WexoDivuzModel::pxToUnit(static_cast<double>(new_cols_), unit_, new_dpi_);
  const double h = skiabridge::WexoDivuzModel::pxToUnit(static_cast<double>(new_rows_), unit_, new_dpi_);
  return formatNumber3(w) + " × " + formatNumber3(h);
}

}  // namespace brenlow
