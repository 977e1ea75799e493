// Size and unit arithmetic of the Image Size, Canvas Size and New dialogs,
// and the colour-mode questions: which conversions exist, why one is
// refused, whether it needs a flat document, and the exact-palette count.

#include <algorithm>
#include <cstdint>

#include "SkiaBridge/WexoDivuzModel.h"
#include "raster-engine/geometry/document_size.h"
#include "raster-engine/modes/mode_rules.h"

namespace skiabridge {

namespace {

// Units outside the table are pixels.
int unit_of(std::int64_t unit) { return unit >= 0 && unit <= 5 ? static_cast<int>(unit) : photodoc::kPixels; }

photodoc::Mode mode_of(std::int64_t mode) {
  return mode >= 0 && mode <= 6 ? static_cast<photodoc::Mode>(mode) : photodoc::Mode::RGB;
}

std::int32_t to_int32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

WexoDivuzSizeInfo size_record(const photodoc::SizeInfo& info) {
  return {info.rows, info.cols, info.resolution, info.flat_bytes, info.layered_bytes};
}

}  // namespace

std::string WexoDivuzModel::unitName(std::int64_t unit) { return photodoc::unit_name(unit_of(unit)); }

double WexoDivuzModel::pxToUnit(double pixels, std::int64_t unit, double dpi) {
  return photodoc::px_to_unit(unit_of(unit), pixels, dpi);
}

double WexoDivuzModel::unitToPx(double value, std::int64_t unit, double dpi) {
  return photodoc::unit_to_px(unit_of(unit), value, dpi);
}

std::vector<std::int32_t> WexoDivuzModel::fitDimensions(std::int64_t rows, std::int64_t cols, std::int64_t newRows,
                                                        std::int64_t newCols, bool heightDrives) {
  const photodoc::RowsCols fitted =
      photodoc::fit_dimensions(to_int32(rows), to_int32(cols), to_int32(newRows), to_int32(newCols), heightDrives);
  return {fitted.rows, fitted.cols};
}

double WexoDivuzModel::autoResolutionForScreenLPI(double lpi, std::int64_t quality, double /*printerDPI*/) {
  return photodoc::auto_resolution(static_cast<int>(std::clamp<std::int64_t>(quality, -1, 3)), lpi);
}

std::vector<std::int32_t> WexoDivuzModel::rotatedCanvas(std::int64_t rows, std::int64_t cols, double degrees) {
  photodoc::RowsCols turned;
  if (rows <= 0 || cols <= 0 || !photodoc::rotated_canvas_size(to_int32(rows), to_int32(cols), degrees, &turned))
    return {};
  return {turned.rows, turned.cols};
}

bool WexoDivuzModel::modeTransitionAllowed(std::int64_t from, std::int64_t to, std::int64_t channels) {
  return photodoc::mode_ops::transition_allowed(mode_of(from), mode_of(to),
                                                static_cast<std::int32_t>(std::clamp<std::int64_t>(channels, -1, 64)));
}

WexoDivuzSizeInfo WexoDivuzModel::sizeInfo() const {
  if (!doc_) return {};
  return size_record(photodoc::size_info(*doc_));
}

WexoDivuzSizeInfo WexoDivuzModel::sizeInfoForRows(std::int64_t rows, std::int64_t cols, double dpi) const {
  if (!doc_) return {to_int32(rows), to_int32(cols), dpi, 0, 0};
  return size_record(photodoc::size_info_for(*doc_, to_int32(rows), to_int32(cols), dpi));
}

std::string WexoDivuzModel::transitionBlockerForMode(std::int64_t mode) const {
  if (!doc_) return "There is no raster document.";
  return photodoc::mode_ops::transition_blocker(*doc_, *history_, mode_of(mode));
}

bool WexoDivuzModel::modeNeedsFlatten(std::int64_t mode) const {
  const photodoc::Mode to = mode_of(mode);
  return doc_ && to != doc_->mode && photodoc::mode_ops::needs_flatten(to) &&
         !photodoc::mode_ops::is_flat_background(*doc_);
}

std::int64_t WexoDivuzModel::indexedExactColors() const { return doc_ ? photodoc::indexed_exact_colors(*doc_) : -2; }

std::int64_t WexoDivuzModel::indexedDefaultExactDepth() const {
  return doc_ ? photodoc::indexed_default_exact_depth(*doc_) : -1;
}

}  // namespace skiabridge
