// Size and unit arithmetic of the Image Size, Canvas Size and New dialogs.

#include <algorithm>
#include <cstdint>

#include "SkiaBridge/WexoDivuzModel.h"
#include "raster-engine/geometry/document_size.h"

namespace skiabridge {

namespace {

// Units outside the table are pixels.
int unit_of(std::int64_t unit) { return unit >= 0 && unit <= 5 ? static_cast<int>(unit) : photodoc::kPixels; }

// Clamps instead of wrapping: 3000000000 becomes 2147483647, where a bare cast would turn it
// negative.
std::int32_t to_int32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// The fields are filled by position, so their order here must match that of WexoDivuzSizeInfo.
WexoDivuzSizeInfo size_record(const photodoc::SizeInfo& info) {
  return {info.rows, info.cols, info.resolution, info.flat_bytes, info.layered_bytes};
}

}  // namespace

// Unit 9 is outside the table and so gives the name for pixels.
std::string WexoDivuzModel::unitName(std::int64_t unit) { return photodoc::unit_name(unit_of(unit)); }

double WexoDivuzModel::pxToUnit(double pixels, std::int64_t unit, double dpi) {
  return photodoc::px_to_unit(unit_of(unit), pixels, dpi);
}

// The engine takes the unit first and the value second, the reverse of this signature.
double WexoDivuzModel::unitToPx(double value, std::int64_t unit, double dpi) {
  return photodoc::unit_to_px(unit_of(unit), value, dpi);
}

// Returns exactly two numbers, rows first and columns second. Sizes beyond 32 bits are clamped
// before the fit.
std::vector<std::int32_t> WexoDivuzModel::fitDimensions(std::int64_t rows, std::int64_t cols, std::int64_t newRows,
                                                        std::int64_t newCols, bool heightDrives) {
  const photodoc::RowsCols fitted =
      photodoc::fit_dimensions(to_int32(rows), to_int32(cols), to_int32(newRows), to_int32(newCols), heightDrives);
  return {fitted.rows, fitted.cols};
}

// quality is held to -1 through 3, so 7 counts as 3. The printer resolution has no effect on the
// result.
double WexoDivuzModel::autoResolutionForScreenLPI(double lpi, std::int64_t quality, double /*printerDPI*/) {
  return photodoc::auto_resolution(static_cast<int>(std::clamp<std::int64_t>(quality, -1, 3)), lpi);
}

WexoDivuzSizeInfo RasterSession::sizeInfo() const {
  if (!doc_) return {};
  return size_record(photodoc::size_info(*doc_));
}

// Without a document the request is echoed with zero byte counts: 600 rows by 800 columns at 72
// dpi gives {600, 800, 72, 0, 0}.
WexoDivuzSizeInfo RasterSession::sizeInfoForRows(std::int64_t rows, std::int64_t cols, double dpi) const {
  if (!doc_) return {to_int32(rows), to_int32(cols), dpi, 0, 0};
  return size_record(photodoc::size_info_for(*doc_, to_int32(rows), to_int32(cols), dpi));
}

}  // namespace skiabridge
