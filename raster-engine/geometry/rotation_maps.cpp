/*
 * Works out sizes and coordinate maps for rotating or distorting a plane. The maps run backwards,
 * from a point of the destination to the place in the source it is read from. Rotation leads from
 * an angle in tenths to a size and an affine matrix. For four corners, corner_map gives an affine
 * matrix for a parallelogram and a projective one for other quads.
 */
#include "raster-engine/geometry/rotation_maps.h"

#include <cmath>
#include <numbers>

namespace photodoc::fast {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Folds into -1799 to 1800, so a half turn has a single form: 2700 gives -900 and -1800 gives
// 1800. The remainder keeps its sign, hence both corrections.
std::int32_t fold_tenths(std::int64_t t) {
  t %= 3600;
  if (t > 1800) t -= 3600;
  if (t <= -1800) t += 3600;
  return static_cast<std::int32_t>(t);
}

// Whether the four corners form a parallelogram, within a tolerance scaled by
// two of its sides.
bool is_parallelogram(const double* p) {
  // The diagonals of a parallelogram share a midpoint, so the alternating sums of x and of y are
  // 0. The added 1 keeps the tolerance above zero when the sides vanish.
  const double tol =
      (std::abs(p[2] - p[0]) + std::abs(p[3] - p[1]) + std::abs(p[6] - p[0]) + std::abs(p[7] - p[1]) + 1) * 1e-9;
  return std::abs(p[0] - p[2] + p[4] - p[6]) <= tol && std::abs(p[1] - p[3] + p[5] - p[7]) <= tol;
}

}  // namespace

// Rounding comes before folding, so 359.96 becomes 3600 and then 0.
bool angle_to_tenths(double degrees, std::int32_t* tenths) {
  if (!std::isfinite(degrees) || std::abs(degrees) >= 360) return false;
  *tenths = fold_tenths(static_cast<std::int64_t>(std::round(degrees * 10)));
  return true;
}

bool rotated_size(std::int32_t rows, std::int32_t cols, std::int32_t tenths, std::int32_t* out_rows,
                  std::int32_t* out_cols) {
  if (rows <= 0 || cols <= 0) return false;
  const std::int32_t t = fold_tenths(tenths);
  // Exact turns skip the formula below, which would add a pixel: at angle 0, 100 rows would give
  // 101.
  if (t == 0 || t == 1800) {
    *out_rows = rows;
    *out_cols = cols;
    return true;
  }
  if (t == 900 || t == -900) {
    *out_rows = cols;
    *out_cols = rows;
    return true;
  }
  const double theta = t / 10.0 * kDegree;
  const double s = std::abs(std::sin(theta)), c = std::abs(std::cos(theta));
  // Lengths run between the outer pixel centres, hence the minus 1. For 100 x 100 at 450, h is
  // about 140.007, giving 142 rows.
  const double h = (cols - 1.0) * s + (rows - 1.0) * c;
  const double w = (cols - 1.0) * c + (rows - 1.0) * s;
  *out_rows = static_cast<std::int32_t>(std::trunc(h)) + 2;
  *out_cols = static_cast<std::int32_t>(std::trunc(w)) + 2;
  return true;
}

GeoMap rotation_map(std::int32_t rows, std::int32_t cols, std::int32_t tenths) {
  GeoMap map;
  if (rows <= 0 || cols <= 0) return map;
  const std::int32_t t = fold_tenths(tenths);
  const double theta = t / 10.0 * kDegree;
  const double s = std::abs(std::sin(theta)), c = std::abs(std::cos(theta));
  const double H = (cols - 1.0) * s + (rows - 1.0) * c;
  const double W = (cols - 1.0) * c + (rows - 1.0) * s;
  // The residual to the nearest quarter turn; a negative one shifts the
  // destination centre so that both directions land on the same grid.
  std::int32_t k = t >= 0 ? (t + 449) / 900 : -((-t + 449) / 900);
  // At 600 the nearest quarter turn is 1, so q is -300; at 300 it is 0 and q is 300.
  std::int32_t q = t - 900 * k;
  if (t >= 0 && q > 450) q -= 900;
  if (t < 0 && q < -450) q += 900;
  double delta = 0;
  // A 100 x 100 plane at -300 has H about 135.237, so the centre moves by -0.577 * 0.763, about
  // -0.441. A whole H means no shift.
  if (q < 0) delta = -std::tan(-q / 10.0 * kDegree) * (std::ceil(H) - H);
  const double x0 = W / 2 + 0.5 + delta, y0 = H / 2 + 0.5;
  const double phi = tenths / 10.0 * kDegree;
  const double cp = std::cos(phi), sp = std::sin(phi);
  const double scx = cols / 2.0, scy = rows / 2.0;
  map.kind = kAffine;
  map.m[0] = cp;
  map.m[1] = sp;
  // This offset and m[5] are chosen so that (x0, y0) lands on the source centre (scx, scy).
  map.m[2] = scx - cp * x0 - sp * y0;
  map.m[3] = -sp;
  map.m[4] = cp;
  map.m[5] = scy + sp * x0 - cp * y0;
  map.m[6] = 0;
  map.m[7] = 0;
  map.m[8] = 1;
  return map;
}

// Moves pixel centres from whole numbers to halves on both sides of the map: out(p) = map(p - 0.5)
// + 0.5. Doubling, x to 2x, becomes 2x - 0.5, which keeps 0.5 at 0.5.
GeoMap center_geo_map(const GeoMap& map) {
  GeoMap out = map;
  if (map.kind == kAffine || map.kind == kProjective) {
    const double a = map.m[0], b = map.m[1], c = map.m[2], d = map.m[3], e = map.m[4], f = map.m[5];
    const double g = map.m[6], h = map.m[7], i = map.m[8];
    out.m[0] = a + g / 2;
    out.m[1] = b + h / 2;
    out.m[3] = d + g / 2;
    out.m[4] = e + h / 2;
    const double i2 = i - (g + h) / 2;
    out.m[8] = i2;
    out.m[2] = c - (a + b) / 2 + i2 / 2;
    out.m[5] = f - (d + e) / 2 + i2 / 2;
    if (map.kind == kAffine) {
      out.m[6] = 0;
      out.m[7] = 0;
      out.m[8] = 1;
    }
  } else if (map.kind == kQuad) {
    for (int n = 0; n < 8; ++n) out.quad[n] += 0.5;
    out.origin[0] += 0.5;
    out.origin[1] += 0.5;
  }
  return out;
}

// Corner 0 goes to the origin, corner 1 to the far end of the width and corner 3 to that of the
// height. A collapsed parallelogram falls through to kQuad, like other quads.
GeoMap parallelogram_map(const double corners[8], double origin_x, double origin_y, double width, double height) {
  const double* p = corners;
  GeoMap map;
  const double ax = p[2] - p[0], ay = p[3] - p[1], bx = p[6] - p[0], by = p[7] - p[1];
  const double det = ax * by - ay * bx;
  if (is_parallelogram(p) && std::abs(det) > 1e-12) {
    // u = (by*(x - x0) - bx*(y - y0)) / det, v = (-ay*(x - x0) + ax*(y - y0)) / det
    const double ux = by / det, uy = -bx / det, vx = -ay / det, vy = ax / det;
    map.kind = kAffine;
    map.m[0] = width * ux;
    map.m[1] = width * uy;
    map.m[2] = origin_x - width * (ux * p[0] + uy * p[1]);
    map.m[3] = height * vx;
    map.m[4] = height * vy;
    map.m[5] = origin_y - height * (vx * p[0] + vy * p[1]);
    return map;
  }
  map.kind = kQuad;
  for (int n = 0; n < 8; ++n) map.quad[n] = p[n];
  map.origin[0] = origin_x;
  map.origin[1] = origin_y;
  map.size[0] = width;
  map.size[1] = height;
  return map;
}

bool corner_map(const double corners[8], double origin_x, double origin_y, double width, double height, GeoMap& out) {
  if (!(width > 0) || !(height > 0)) return false;
  const double* p = corners;
  if (is_parallelogram(p)) {
    const GeoMap map = parallelogram_map(corners, origin_x, origin_y, width, height);
    // Collapsed corners come back as kQuad and are refused, with out unwritten.
    if (map.kind != kAffine) return false;
    out = map;
    return true;
  }
  // The homography sending the unit square to the quad (square -> quad).
  const double x0 = p[0], y0 = p[1], x1 = p[2], y1 = p[3], x2 = p[4], y2 = p[5], x3 = p[6], y3 = p[7];
  const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
  const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
  const double den = dx1 * dy2 - dx2 * dy1;
  if (std::abs(den) < 1e-12) return false;
  // Corners (0,0), (4,0), (3,2), (1,2) have sx -2, sy 0 and den -4, so g is 0 and h is 1: the far
  // side shrinks to half.
  const double g = (sx * dy2 - dx2 * sy) / den;
  const double h = (dx1 * sy - sx * dy1) / den;
  const double a = x1 - x0 + g * x1, b = x3 - x0 + h * x3, c = x0;
  const double d = y1 - y0 + g * y1, e = y3 - y0 + h * y3, f = y0;
  // Its inverse (quad -> unit square) by the adjugate.
  double inv[9] = {e - f * h, c * h - b, b * f - c * e,  //
                   f * g - d, a - c * g, c * d - a * f,  //
                   d * h - e * g, b * g - a * h, a * e - b * d};
  // det serves the test alone: the adjugate need not be divided by it, as a common factor cancels
  // in a projective map.
  const double det = a * (e - f * h) - b * (d - f * g) + c * (d * h - e * g);
  if (!std::isfinite(det) || std::abs(det) < 1e-300) return false;
  // Unit square -> source rectangle.
  double m[9];
  for (int col = 0; col < 3; ++col) {
    m[col] = width * inv[col] + origin_x * inv[6 + col];
    m[3 + col] = height * inv[3 + col] + origin_y * inv[6 + col];
    m[6 + col] = inv[6 + col];
  }
  const double cx = (x0 + x1 + x2 + x3) / 4, cy = (y0 + y1 + y2 + y3) / 4;
  const double w = m[6] * cx + m[7] * cy + m[8];
  if (!std::isfinite(w) || std::abs(w) <= 1e-300) return false;
  out = GeoMap{};
  out.kind = kProjective;
  // Makes the denominator 1 at the mean of the corners, which fixes the matrix's free scale and
  // sign.
  for (int n = 0; n < 9; ++n) out.m[n] = m[n] / w;
  return true;
}

}  // namespace photodoc::fast
