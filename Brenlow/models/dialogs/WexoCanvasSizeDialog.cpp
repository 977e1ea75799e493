/*
 * Keeps width and height as typed text and works out the new size from it whenever asked, so a
 * change of unit or of the relative switch takes effect without rewriting the entries. dimension()
 * reads one entry and newSize() joins two and applies the limits. The size line, the clipping test
 * and ok() all rely on newSize(), so they agree on what is valid.
 */
#include "Brenlow/models/dialogs/WexoCanvasSizeDialog.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/models/dialogs/image_dialog_numbers.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "raster-engine/document/divuz_document.h"

namespace brenlow {

namespace {

constexpr const char* kTooLarge = "The canvas can be at most 30720 pixels wide and 32767 pixels high.";

std::uint32_t component_byte(double component) {
  // std::clamp would let a NaN through, and converting that to an integer is undefined, so any
  // non-finite component becomes 255.
  if (!std::isfinite(component)) return 255;
  return static_cast<std::uint32_t>(std::round(std::clamp(component, 0.0, 1.0) * 255.0));
}

}  // namespace

const std::array<const char*, 4>& WexoCanvasSizeDialog::extensionChoices() {
  static const std::array<const char*, 4> choices = {"Background", "White", "Black", "Other"};
  return choices;
}

WexoCanvasSizeDialog::WexoCanvasSizeDialog(std::int64_t rows, std::int64_t cols, double dpi,
                                           std::uint32_t toolboxBackgroundRGB, Callbacks callbacks)
    : rows_(rows),
      cols_(cols),
      dpi_(dpi),
      toolbox_background_(toolboxBackgroundRGB),
      callbacks_(std::move(callbacks)),
      width_text_(std::to_string(cols)),
      height_text_(std::to_string(rows)) {}

void WexoCanvasSizeDialog::setWidthText(const std::string& text) {
  width_text_ = text;
  validationMessage_.reset();
  notify();
}

void WexoCanvasSizeDialog::setHeightText(const std::string& text) {
  height_text_ = text;
  validationMessage_.reset();
  notify();
}

void WexoCanvasSizeDialog::setUnit(int unit) {
  // An unknown unit falls back to 0 instead of the nearest valid one, unlike the anchor and the
  // extension choice, which are clamped.
  unit_ = unit >= 0 && unit <= 5 ? unit : 0;
  notify();
}

void WexoCanvasSizeDialog::setRelative(bool on) {
  relative_ = on;
  notify();
}

void WexoCanvasSizeDialog::setAnchor(std::int64_t anchor) {
  anchor_ = std::clamp<std::int64_t>(anchor, 0, 8);
  notify();
}

void WexoCanvasSizeDialog::setExtensionChoice(int choice) {
  extension_choice_ = std::clamp(choice, 0, 3);
  notify();
}

void WexoCanvasSizeDialog::setOtherColor(const std::array<double, 3>& rgb) {
  other_color_ = rgb;
  // Choice 3 is the one for which backgroundRGB() reads other_color_.
  extension_choice_ = 3;
  notify();
}

std::optional<std::int64_t> WexoCanvasSizeDialog::dimension(const std::string& text, std::int64_t current) const {
  const std::optional<double> number = read_finite_number(trimmed_blanks(text));
  const double typed = number.value_or(static_cast<double>(current));
  const double pixels = std::round(skiabridge::WexoDivuzModel::unitToPx(typed, unit_, dpi_));
  // 2^63: the first value that does not fit.
  if (!std::isfinite(pixels) || std::abs(pixels) >= 9223372036854775808.0) return std::nullopt;
  auto value = static_cast<std::int64_t>(pixels);
  if (relative_) {
    // A relative entry is a difference from the current size, in pixels once converted: -100 on
    // 800 gives 700. The sum can overflow even when both parts fit.
    if (__builtin_add_overflow(value, current, &value)) return std::nullopt;
  }
  // No side falls below one pixel: a relative -900 on 800 would be -100 and becomes 1.
  return std::max<std::int64_t>(value, 1);
}

std::optional<std::pair<std::int64_t, std::int64_t>> WexoCanvasSizeDialog::newSize() const {
  const std::optional<std::int64_t> rows = dimension(height_text_, rows_);
  const std::optional<std::int64_t> cols = dimension(width_text_, cols_);
  // Sizes exactly at the limits pass. The pair is rows first, then columns, the reverse of the
  // width and height order on screen.
  if (!rows || !cols || *rows > photodoc::kMaxDocumentHeight || *cols > photodoc::kMaxDocumentWidth) {
    return std::nullopt;
  }
  return std::make_pair(*rows, *cols);
}

std::uint32_t WexoCanvasSizeDialog::backgroundRGB() const {
  switch (extension_choice_) {
    case 1: return 0xFFFFFF;
    case 2: return 0x000000;
    case 3:
      // Packs red into the high byte: components 1, 0.5 and 0 become 255, 128 and 0, giving
      // 0xFF8000.
      return component_byte(other_color_[0]) << 16 | component_byte(other_color_[1]) << 8 |
             component_byte(other_color_[2]);
    default: return toolbox_background_;
  }
}

bool WexoCanvasSizeDialog::clipsCanvas() const {
  const auto size = newSize();
  // An invalid size counts as not clipping. Shrinking one side is enough, even if the other grows.
  return size && (size->first < rows_ || size->second < cols_);
}

std::string WexoCanvasSizeDialog::currentSizeLine() const {
  // Only the first number of the pair is shown; without a sizeInfo callback the line reports zero
  // bytes.
  const std::uint64_t flat = callbacks_.sizeInfo ? callbacks_.sizeInfo(rows_, cols_, dpi_).first : 0;
  return "Current Size: " + formatByteSize(flat);
}

std::string WexoCanvasSizeDialog::currentDetailLine() const {
  return "Width: " + std::to_string(cols_) + " px    Height: " + std::to_string(rows_) + " px";
}

std::string WexoCanvasSizeDialog::newSizeLine() const {
  const auto size = newSize();
  if (!size) return "New Size: —";
  const std::uint64_t flat = callbacks_.sizeInfo ? callbacks_.sizeInfo(size->first, size->second, dpi_).first : 0;
  return "New Size: " + formatByteSize(flat);
}

void WexoCanvasSizeDialog::ok() {
  const auto size = newSize();
  if (!size) {
    // The one message serves each way newSize() can fail, including a value too large to convert.
    validationMessage_ = kTooLarge;
    notify();
    return;
  }
  if (callbacks_.onApply) callbacks_.onApply({size->first, size->second, anchor_, backgroundRGB()});
}

void WexoCanvasSizeDialog::cancelOrReset() {
  if (!optionHeld_) {
    if (callbacks_.onCancel) callbacks_.onCancel();
    return;
  }
  width_text_ = std::to_string(cols_);
  height_text_ = std::to_string(rows_);
  unit_ = 0;
  relative_ = false;
  anchor_ = 4;
  // other_color_ is left as it is, so choosing "Other" after a reset brings back the last colour
  // picked.
  extension_choice_ = 0;
  validationMessage_.reset();
  notify();
}

}  // namespace brenlow
