// Size and unit arithmetic of the Image Size, Canvas Size and New dialogs,
// and the colour-mode questions: which conversions exist, why one is
// refused, whether it needs a flat document, and the exact-palette count.

#include <array>
#include <cmath>

#include "SkiaBridge/WexoDivuzModel.h"
#include "raster-engine/modes/mode_rules.h"

namespace skiabridge {

namespace {

// Converts between pixels and print units, works out sizes and byte counts for the size dialogs,
// and answers questions about colour modes. The conversions share one table of units per inch,
// while the mode questions turn the number into a mode and leave the rules to mode_ops. Unit and
// mode numbers out of range fall back to pixels and RGB instead of failing.
struct UnitRow {
  const char* name;
  double perInch;  // 0: pixels are not converted
};

constexpr std::array<UnitRow, 6> kUnits{{
    {"pixels", 0},
    {"inches", 1},
    {"cm", 2.54},
    {"mm", 25.4},
    {"points", 72},
    {"picas", 6},
}};

const UnitRow& unit_row(std::int64_t unit) {
  // The range is tested before the cast, so -1 and 6 both select the pixels row and never read
  // past the table.
  return kUnits[unit >= 0 && unit < static_cast<std::int64_t>(kUnits.size()) ? static_cast<std::size_t>(unit) : 0];
}

photodoc::Mode mode_of(std::int64_t mode) {
  return mode >= 0 && mode <= 6 ? static_cast<photodoc::Mode>(mode) : photodoc::Mode::RGB;
}

}  // namespace

std::string WexoDivuzModel::unitName(std::int64_t unit) { return unit_row(unit).name; }

double WexoDivuzModel::pxToUnit(double pixels, std::int64_t unit, double dpi) {
  const UnitRow& row = unit_row(unit);
  if (row.perInch == 0) return pixels;
  // Guards the division below. With 600 pixels at 300 dpi, centimetres give 600 / 300 * 2.54 =
  // 5.08.
  if (dpi <= 0) return 0;
  return pixels / dpi * row.perInch;
}

double WexoDivuzModel::unitToPx(double value, std::int64_t unit, double dpi) {
  const UnitRow& row = unit_row(unit);
  if (row.perInch == 0) return value;
  // The pixels row has returned already, so perInch is not zero here. 5.08 cm at 300 dpi gives 600
  // pixels, unrounded.
  return value / row.perInch * dpi;
}

std::vector<std::int32_t> WexoDivuzModel::fitDimensions(std::int64_t rows, std::int64_t cols, std::int64_t newRows,
                                                        std::int64_t newCols, bool heightDrives) {
  auto narrow = [](double v) {
    // Clamping comes before the cast because converting a double outside the range of int32 is
    // undefined.
    return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
  };
  // Without a source size there is no ratio to keep, so both requested values are returned as they
  // are, apart from the clamp.
  if (rows <= 0 || cols <= 0) return {narrow(static_cast<double>(newRows)), narrow(static_cast<double>(newCols))};
  if (heightDrives) {
    const double r = std::max<double>(1, static_cast<double>(newRows));
    // The result is rows first, then columns. A source of 600 rows by 800 columns with 300 new
    // rows gives 800 * 300 / 600 = 400 columns. Neither side drops below 1, even when rounding
    // would give 0.
    return {narrow(r), narrow(std::max(1.0, std::round(static_cast<double>(cols) * r / static_cast<double>(rows))))};
  }
  const double c = std::max<double>(1, static_cast<double>(newCols));
  return {narrow(std::max(1.0, std::round(static_cast<double>(rows) * c / static_cast<double>(cols)))), narrow(c)};
}

double WexoDivuzModel::autoResolutionForScreenLPI(double lpi, std::int64_t quality, double /*printerDPI*/) {
  if (lpi <= 0) return 0;
  // For 133 lpi, quality 0 gives 72, quality 2 gives 266, and any other value gives 199.5.
  if (quality == 0) return std::min(lpi, 72.0);
  if (quality == 2) return 2 * lpi;
  return 1.5 * lpi;
}

bool WexoDivuzModel::modeTransitionAllowed(std::int64_t from, std::int64_t to, std::int64_t channels) {
  return photodoc::mode_ops::transition_allowed(mode_of(from), mode_of(to),
                                                static_cast<std::int32_t>(std::clamp<std::int64_t>(channels, -1, 64)));
}

WexoDivuzSizeInfo WexoDivuzModel::sizeInfo() const {
  if (!doc_) return {};
  return sizeInfoForRows(doc_->height, doc_->width, doc_->dpi);
}

WexoDivuzSizeInfo WexoDivuzModel::sizeInfoForRows(std::int64_t rows, std::int64_t cols, double dpi) const {
  WexoDivuzSizeInfo info;
  info.rows = static_cast<std::int32_t>(std::clamp<std::int64_t>(rows, INT32_MIN, INT32_MAX));
  info.cols = static_cast<std::int32_t>(std::clamp<std::int64_t>(cols, INT32_MIN, INT32_MAX));
  info.dpi = dpi;
  if (!doc_) return info;
  if (info.rows > 0 && info.cols > 0) {
    // Widening to 64 bits before multiplying keeps large sizes from overflowing. Three planes of
    // 1000 by 2000 at 16 bits give 12,000,000 bytes.
    info.flatBytes = static_cast<std::uint64_t>(colorPlaneCount()) * static_cast<std::uint64_t>(info.rows) *
                     static_cast<std::uint64_t>(info.cols) * (doc_->depth == 16 ? 2u : 1u);
  }
  const double area = static_cast<double>(doc_->height) * doc_->width;
  if (area > 0) {
    const double proposed = static_cast<double>(std::max(info.rows, 0)) * std::max(info.cols, 0);
    // The document's present layered size is scaled by area, so doubling both sides gives four
    // times the bytes. This is an estimate, not a count for the new size.
    info.layeredBytes = static_cast<std::uint64_t>(std::llround(static_cast<double>(layeredBytes()) * proposed / area));
  }
  return info;
}

std::string WexoDivuzModel::transitionBlockerForMode(std::int64_t mode) const {
  if (!doc_) return "There is no raster document.";
  return photodoc::mode_ops::transition_blocker(*doc_, *history_, mode_of(mode));
}

bool WexoDivuzModel::modeNeedsFlatten(std::int64_t mode) const {
  const photodoc::Mode to = mode_of(mode);
  // Staying in the same mode, or already having a flat background, means there is nothing to
  // flatten.
  return doc_ && to != doc_->mode && photodoc::mode_ops::needs_flatten(to) &&
         !photodoc::mode_ops::is_flat_background(*doc_);
}

// Without a document this gives -2, whereas indexedDefaultExactDepth gives -1.
std::int64_t WexoDivuzModel::indexedExactColors() const { return doc_ ? photodoc::indexed_exact_colors(*doc_) : -2; }

std::int64_t WexoDivuzModel::indexedDefaultExactDepth() const {
  return doc_ ? photodoc::indexed_default_exact_depth(*doc_) : -1;
}

}  // namespace skiabridge
