/*
 * Answers two questions about a clipboard record by reading its planes: whether it holds anything
 * visible, and whether its 16-bit samples can stand in for the 8-bit ones.
 */
#include "raster-engine/edits/clipboard.h"

#include <algorithm>

namespace photodoc {

bool Clipboard::is_blank() const {
  if (planes.empty() || rect.empty()) return true;
  // Absent alpha means opaque, so the record counts as visible whatever its colours are.
  if (!alpha || !alpha->has_data()) return false;
  for (std::int32_t r = 0; r < rect.height() && r < alpha->rows; ++r) {
    const std::uint8_t* row = alpha->row(r);
    if (std::any_of(row, row + std::min(rect.width(), alpha->cols), [](std::uint8_t v) { return v != 0; }))
      return false;
  }
  return true;
}

bool Clipboard::has_deep_planes() const {
  if (planes.empty() || deep_planes.size() != planes.size()) return false;
  for (std::size_t k = 0; k < planes.size(); ++k)
    if (!deep_planes[k].has_data() || deep_planes[k].rows != planes[k].rows || deep_planes[k].cols != planes[k].cols)
      return false;
  if (alpha && alpha->has_data()) return deep_alpha && deep_alpha->has_data();
  return true;
}

}  // namespace photodoc
