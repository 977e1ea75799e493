/*
 * Carries boxes and inverses through affine matrices; each function works from its arguments alone
 * and keeps no state.
 */
#include "vector-engine/geometry/box_mapping.h"

#include <cmath>

namespace svgscene::renderer {

Rect mapRect(const Rect& box, const Mat3& m) {
  if (box.empty()) return Rect{};
  Rect out;
  out.add(m.apply({box.x0, box.y0}));
  out.add(m.apply({box.x1, box.y0}));
  out.add(m.apply({box.x0, box.y1}));
  out.add(m.apply({box.x1, box.y1}));
  return out;
}

std::optional<Mat3> inverse_of(const Mat3& m) {
  const double det = m.a * m.d - m.b * m.c;
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  const double a = m.d / det;
  const double b = -m.b / det;
  const double c = -m.c / det;
  const double d = m.a / det;
  // The translation is (e, f) sent through the inverted linear part and negated, so the inverse
  // takes (e, f) back to the origin.
  return Mat3{a, b, c, d, -(a * m.e + c * m.f), -(b * m.e + d * m.f)};
}

}  // namespace svgscene::renderer
