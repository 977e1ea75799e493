/*
 * Multiplies and inverts 3x3 matrices and builds from them the matrix that carries colours from
 * one white point to another. The adaptation goes into Bradford cone space, scales the three
 * responses separately, and comes back through the inverse.
 */
#include "raster-colour/chromatic_adaptation.h"

#include <cmath>

namespace photodoc::color {

namespace {

constexpr Matrix3 kBradford = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};

}  // namespace

Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
  Matrix3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
  return r;
}

Vector3 multiply(const Matrix3& m, const Vector3& v) {
  return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
          m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

bool invert(const Matrix3& m, Matrix3* out, double min_determinant) {
  const double c00 = m[4] * m[8] - m[5] * m[7];
  const double c01 = m[5] * m[6] - m[3] * m[8];
  const double c02 = m[3] * m[7] - m[4] * m[6];
  const double det = m[0] * c00 + m[1] * c01 + m[2] * c02;
  // NaN would pass the magnitude test, hence the separate finite check. On failure out is not
  // written.
  if (!std::isfinite(det) || std::fabs(det) < min_determinant) return false;
  const double k = 1.0 / det;
  *out = {c00 * k,
          (m[2] * m[7] - m[1] * m[8]) * k,
          (m[1] * m[5] - m[2] * m[4]) * k,
          c01 * k,
          (m[0] * m[8] - m[2] * m[6]) * k,
          (m[2] * m[3] - m[0] * m[5]) * k,
          c02 * k,
          (m[1] * m[6] - m[0] * m[7]) * k,
          (m[0] * m[4] - m[1] * m[3]) * k};
  return true;
}

// y must not be zero. For x 0.3127 and y 0.3290 the result is about 0.9505, 1, 1.0891.
Vector3 white_from_xy(double x, double y) { return {x / y, 1.0, (1.0 - x - y) / y}; }

Matrix3 bradford_adaptation(const Vector3& from, const Vector3& to) {
  const Vector3 cone_from = multiply(kBradford, from);
  const Vector3 cone_to = multiply(kBradford, to);
  const Matrix3 gains = {cone_to[0] / cone_from[0], 0, 0, 0, cone_to[1] / cone_from[1], 0,
                         0, 0, cone_to[2] / cone_from[2]};
  Matrix3 inverse{};
  // The result needs no check: the determinant of this constant matrix is about 1.79.
  invert(kBradford, &inverse);
  return multiply(inverse, multiply(gains, kBradford));
}

}  // namespace photodoc::color
