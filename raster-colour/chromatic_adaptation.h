#pragma once

// 3x3 colour matrices and the Bradford chromatic adaptation between white
// points, in double precision. Matrices are row-major and act on column
// vectors (out = M · in).

#include <array>

namespace photodoc::color {

using Matrix3 = std::array<double, 9>;
using Vector3 = std::array<double, 3>;

inline constexpr Matrix3 kIdentity3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Linear sRGB (D65) to CIE XYZ.
inline constexpr Matrix3 kSrgbToXyzD65 = {0.4124564, 0.3575761, 0.1804375, 0.2126729, 0.7151522,
                                          0.0721750, 0.0193339, 0.1191920, 0.9503041};

Matrix3 multiply(const Matrix3& a, const Matrix3& b);
Vector3 multiply(const Matrix3& m, const Vector3& v);

// The inverse through the determinant and cofactors; false when the
// determinant is not finite or its magnitude is below `min_determinant`.
bool invert(const Matrix3& m, Matrix3* out, double min_determinant = 1e-12);

// XYZ of the white with chromaticity (x, y), scaled to Y = 1.
Vector3 white_from_xy(double x, double y);

// Adapts XYZ under the white `from` to XYZ under the white `to` (Bradford).
Matrix3 bradford_adaptation(const Vector3& from, const Vector3& to);

}  // namespace photodoc::color
