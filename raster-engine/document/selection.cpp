/*
 * Copies a selection and measures its coverage: the rectangle decides first, and a mask refines
 * the answer only when it holds data.
 */
#include "raster-engine/document/selection.h"

#include <algorithm>

namespace photodoc {

Selection Selection::clone() const {
  Selection copy;
  copy.bounds = bounds;
  copy.hidden = hidden;
  if (mask) copy.mask = mask->clone();
  return copy;
}

bool selection_is_whole_image(const Selection& selection, std::int32_t height, std::int32_t width) {
  if (selection.bounds.empty() || selection.bounds != IRect{0, 0, height, width}) return false;
  // A mask without data or with no rows takes nothing away, so matching bounds are enough.
  if (!selection.mask || !selection.mask->has_data() || selection.mask->rows == 0) return true;
  const Plane8& mask = *selection.mask;
  for (std::int32_t r = 0; r < mask.rows; ++r) {
    const std::uint8_t* row = mask.row(r);
    if (!std::all_of(row, row + mask.cols, [](std::uint8_t v) { return v == 255; })) return false;
  }
  return true;
}

std::uint8_t selection_value_at(const Selection& selection, std::int32_t row, std::int32_t col) {
  const IRect& b = selection.bounds;
  if (b.empty() || row < b.top || row >= b.bottom || col < b.left || col >= b.right) return 0;
  if (!selection.mask || !selection.mask->has_data()) return 255;
  const Plane8& mask = *selection.mask;
  // Mask cells count from the bounds' corner: with bounds starting at (10, 5), pixel (12, 7) reads
  // cell (2, 2).
  const std::int32_t r = row - b.top, c = col - b.left;
  return r < mask.rows && c < mask.cols ? mask.row(r)[c] : 0;
}

}  // namespace photodoc
