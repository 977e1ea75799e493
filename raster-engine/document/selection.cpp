#include "raster-engine/document/selection.h"

#include <algorithm>

namespace photodoc {

bool selection_is_whole_image(const Selection& selection, std::int32_t height, std::int32_t width) {
  if (selection.bounds.empty() || selection.bounds != IRect{0, 0, height, width}) return false;
  if (!selection.mask || !selection.mask->has_data() || selection.mask->rows == 0) return true;
  const Plane8& mask = *selection.mask;
  for (std::int32_t r = 0; r < mask.rows; ++r) {
    const std::uint8_t* row = mask.row(r);
    if (!std::all_of(row, row + mask.cols, [](std::uint8_t v) { return v == 255; })) return false;
  }
  return true;
}

}  // namespace photodoc
