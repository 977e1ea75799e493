#pragma once

// Size arithmetic behind the Image Size, Canvas Size and Rotate dialogs, and
// the bounds the transform tools start from. Pure functions: nothing here
// changes the document.

#include <cstdint>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/irect.h"

namespace photodoc {

struct SizeInfo {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  double resolution = 72;  // dpi
  std::uint64_t flat_bytes = 0;
  std::uint64_t layered_bytes = 0;
};

// Units: 0 "pixels", 1 "inches", 2 "cm", 3 "mm", 4 "points", 5 "picas";
// any other value is "?" and converts like inches.
enum Unit : int { kPixels = 0, kInches = 1, kCentimetres = 2, kMillimetres = 3, kPoints = 4, kPicas = 5 };

SizeInfo size_info(const DivuzDocument& document);
// rows, cols and dpi as given; flat bytes for that size; layered bytes scaled
// by the change of area.
SizeInfo size_info_for(const DivuzDocument& document, std::int32_t rows, std::int32_t cols, double dpi);

const char* unit_name(int unit);
// 0 for dpi <= 0 (except pixels, returned unchanged).
double px_to_unit(int unit, double pixels, double dpi);
double unit_to_px(int unit, double value, double dpi);
// quality 0: frequency capped at 72; 2: twice it; else 1.5 times; 0 when the
// frequency is not positive.
double auto_resolution(int quality, double lines_per_inch);

struct RowsCols {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
};
// The driving side as given (at least 1), the other at the old proportion,
// rounded halves away from zero, at least 1; a non-positive old size returns
// the new values as given.
RowsCols fit_dimensions(std::int32_t rows, std::int32_t cols, std::int32_t new_rows, std::int32_t new_cols,
                        bool height_drives);
// The canvas after turning by `degrees` (rounded to tenths); false for a
// non-positive size, a non-finite angle or one of 360 degrees or more, and
// when the result has 32768 rows or more or more than 30720 columns.
bool rotated_canvas_size(std::int32_t rows, std::int32_t cols, double degrees, RowsCols* out);

// Document coordinates; {0, 0, 0, 0} for a missing layer, one that is not a
// pixel layer or one with empty bounds.
IRect layer_opaque_bounds(const DivuzDocument& document, std::uint64_t layer_id);
IRect selection_or_layer_bounds(const DivuzDocument& document, std::uint64_t layer_id);
IRect effect_source_rect(const DivuzDocument& document, std::uint64_t layer_id);

}  // namespace photodoc
