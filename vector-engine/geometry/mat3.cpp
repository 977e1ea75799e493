/*
 * Arithmetic on points, boxes and affine matrices, all on plain values without shared state.
 */
#include "vector-engine/geometry/mat3.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace svgscene {

namespace {

double radians(double deg) { return deg * std::numbers::pi / 180.0; }

}  // namespace

double distance(Point p, Point q) { return std::hypot(q.x - p.x, q.y - p.y); }

bool near_point(Point p, Point q, double tolerance) {
  return std::fabs(p.x - q.x) <= tolerance && std::fabs(p.y - q.y) <= tolerance;
}

void Rect::add_point(double x, double y) {
  // The empty value's corners must not enter the min and max: adding (5, 5) to {1, 1, 0, 0} would
  // otherwise give {1, 1, 5, 5} instead of a single point.
  if (empty()) {
    *this = {x, y, x, y};
    return;
  }
  x0 = std::min(x0, x);
  y0 = std::min(y0, y);
  x1 = std::max(x1, x);
  y1 = std::max(y1, y);
}

void Rect::unite(const Rect& other) {
  if (other.empty()) return;
  if (empty()) {
    *this = other;
    return;
  }
  x0 = std::min(x0, other.x0);
  y0 = std::min(y0, other.y0);
  x1 = std::max(x1, other.x1);
  y1 = std::max(y1, other.y1);
}

Mat3 Mat3::rotate(double deg) {
  double c = std::cos(radians(deg));
  double s = std::sin(radians(deg));
  return {c, s, -s, c, 0, 0};
}

Mat3 Mat3::rotate_about(double deg, double cx, double cy) {
  double c = std::cos(radians(deg));
  double s = std::sin(radians(deg));
  // The offset is the centre minus its rotated image, which keeps the centre fixed: 90 degrees
  // about (10, 0) gives e = 10 and f = -10, and (10, 0) maps to itself.
  return {c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy};
}

Mat3 Mat3::skew_x(double deg) { return {1, 0, std::tan(radians(deg)), 1, 0, 0}; }

Mat3 Mat3::skew_y(double deg) { return {1, std::tan(radians(deg)), 0, 1, 0, 0}; }

Mat3 operator*(const Mat3& m, const Mat3& n) {
  // Order matters: translate(5, 0) * scale(2, 2) sends x = 1 to 7, the reverse product sends it to
  // 12.
  return {m.a * n.a + m.c * n.b,        m.b * n.a + m.d * n.b,        m.a * n.c + m.c * n.d,
          m.b * n.c + m.d * n.d,        m.a * n.e + m.c * n.f + m.e,  m.b * n.e + m.d * n.f + m.f};
}

double length_scale(const Mat3& m) {
  const double det = m.a * m.d - m.b * m.c;
  // The absolute value keeps mirroring matrices positive; scale(4, -9) has determinant -36 and
  // gives 6.
  return det == 0 ? 1 : std::sqrt(std::fabs(det));
}

}  // namespace svgscene
