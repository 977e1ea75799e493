/*
 * Grows a layer mask by copying it into a larger plane, and reads single mask values by document
 * position.
 */
#include "raster-engine/document/layer_mask.h"

#include "raster-engine/document/plane_ops.h"

namespace photodoc {

bool LayerMask::ensure_covers(const IRect& rect) {
  if (rect.empty()) return true;
  if (!bounds.empty() && bounds.contains(rect)) return true;
  const IRect grown = unite(bounds, rect);
  if (grown.width() > plane_ops::kMaxPlaneCols) return false;
  Plane8 next = Plane8::allocate(grown.height(), grown.width(), default_value);
  if (!next.has_data()) return false;
  // Old bytes keep their document position: with the old top at 10 and the new top at 4, they
  // start at row 6.
  if (!bounds.empty() && plane.has_data())
    next.copy_rect(plane, {0, 0, plane.rows, plane.cols}, bounds.top - grown.top, bounds.left - grown.left);
  plane = std::move(next);
  bounds = grown;
  return true;
}

std::uint8_t LayerMask::value_at(std::int32_t row, std::int32_t col) const {
  if (!plane.has_data()) return 255;
  if (row < bounds.top || row >= bounds.bottom || col < bounds.left || col >= bounds.right) return default_value;
  const std::int32_t r = row - bounds.top;
  const std::int32_t c = col - bounds.left;
  // Plane and bounds are separate public fields, so a plane smaller than its bounds reads as
  // default_value instead of past its end.
  if (r >= plane.rows || c >= plane.cols) return default_value;
  return plane.row(r)[c];
}

}  // namespace photodoc
