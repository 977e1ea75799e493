/*
 * Puts the two edges of each axis in order and rounds each edge by itself, not the size, into a
 * 32-bit rectangle.
 */
#include "SkiaBridge/raster-facade/interface_rects.h"

#include <algorithm>
#include <cmath>

namespace skiabridge {

std::int32_t round_edge(double value) {
  const double rounded = std::round(value);
  // Casting NaN to an integer is undefined, and the clamp would let it through.
  if (std::isnan(rounded)) return 0;
  return static_cast<std::int32_t>(std::clamp(rounded, -2147483648.0, 2147483647.0));
}

photodoc::IRect irect_from_interface(double x, double y, double width, double height) {
  // x 10 with width -4 gives left 6 and right 10.
  photodoc::IRect rect;
  rect.top = round_edge(std::min(y, y + height));
  rect.left = round_edge(std::min(x, x + width));
  rect.bottom = round_edge(std::max(y, y + height));
  rect.right = round_edge(std::max(x, x + width));
  return rect;
}

}  // namespace skiabridge
