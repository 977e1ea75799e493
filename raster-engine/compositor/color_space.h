#pragma once

// An RGB colour space for display and looks: an lcms2 matrix-with-curves
// profile, shared and immutable once made.

#include <lcms2.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "raster-colour/lcms_objects.h"

namespace photodoc {

// y = (a·x + b)^g + e for x ≥ d, else c·x + f (x ≥ 0 side; the ICC parametric
// curve types 1 to 5 all fit this form).
struct TransferFunction {
  double g = 1, a = 1, b = 0, c = 0, d = 0, e = 0, f = 0;

  double eval(double x) const;
  // The inverse; false when the curve cannot be inverted (non-positive slope or
  // exponent).
  bool invertible() const;
  double eval_inverse(double y) const;
};

class ColorSpace {
 public:
  ColorSpace(const ColorSpace&) = delete;
  ColorSpace& operator=(const ColorSpace&) = delete;

  // lcms2's built-in sRGB, made once per process.
  static std::shared_ptr<const ColorSpace> srgb();
  // An RGB profile with a colorant matrix and curves; null for anything else
  // (table-based, Grey, CMYK) or for bytes that do not parse.
  static std::shared_ptr<const ColorSpace> from_icc(const void* bytes, std::size_t length);
  // The same primaries with a linear transfer function (gamma 1).
  std::shared_ptr<const ColorSpace> make_linear() const;

  cmsHPROFILE profile() const { return profile_.get(); }
  // Rows of the RGB → XYZ D50 matrix.
  const std::array<std::array<double, 3>, 3>& to_xyz_d50() const { return matrix_; }
  // Present when all three curves are the same parametric curve.
  const std::optional<TransferFunction>& transfer() const { return transfer_; }

  // Same primaries and the same curves (sampled), whatever the header says.
  bool equals(const ColorSpace& other) const;

 private:
  explicit ColorSpace(color::lcms::Profile profile);
  color::lcms::Profile profile_;
  std::array<std::array<double, 3>, 3> matrix_{};
  std::optional<TransferFunction> transfer_;
};

using ColorSpaceRef = std::shared_ptr<const ColorSpace>;

// Two nulls are equal; a null never equals a space.
bool same_color_space(const ColorSpaceRef& a, const ColorSpaceRef& b);

}  // namespace photodoc
