#pragma once

// Boxes and inverses under affine matrices.

#include <optional>

#include "vector-engine/geometry/mat3.h"

namespace svgscene::renderer {

// The bounds of the box's four corners under `m`; an empty box stays empty.
Rect mapRect(const Rect& box, const Mat3& m);

// The exact inverse; none when the determinant is 0 or not finite.
std::optional<Mat3> inverse_of(const Mat3& m);

}  // namespace svgscene::renderer
