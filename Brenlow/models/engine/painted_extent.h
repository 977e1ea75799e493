#pragma once

// The arithmetic of typed W and H: the scale and pivot that give a
// selection's painted box (geometry plus the ink of strokes and effects)
// exactly the typed size while the painted box's reference point stays put,
// whether or not strokes scale with the object. Scaled strokes are taken to
// grow by the square root of a one-axis factor and by the factor itself in
// a uniform scale. Document units; pure functions.

#include <cstdint>
#include <optional>
#include <string_view>

namespace brenlow {

// The selection's painted box: left, top, width, height.
struct WexoPaintedBox {
  double x = 0, y = 0, w = 0, h = 0;
};

// How far the painted box reaches beyond the geometric one on each side.
struct WexoInkHalo {
  double l = 0, t = 0, r = 0, b = 0;
};

// A scale in percent about a pivot, for the master's transform commit.
struct WexoResizePlan {
  double sx_percent = 100, sy_percent = 100;
  double pivot_x = 0, pivot_y = 0;
};

// The factor by which the geometric extent (current − halo) must scale so
// that the painted extent becomes `target`; NaN when either size is not
// positive.
double scaleForPaintedExtent(bool scale_strokes, double target, double current, double halo);

// The point of a 3 × 3 reference grid (0 top-left … 8 bottom-right, row by
// row) as fractions of a box; indices outside 0…8 are held at the ends.
void referenceFractions(std::int64_t index, double* fx, double* fy);

// Typed "width" or "height" on one axis; none when the edit changes nothing
// or cannot be made (a size not positive or finite, an empty box).
std::optional<WexoResizePlan> planOneAxisResize(std::string_view axis, double value, const WexoPaintedBox& box,
                                                const WexoInkHalo& halo, bool scale_strokes,
                                                std::int64_t reference_index);

// A proportional resize from one typed dimension. `unchanged` is set when
// the factor is exactly 1 (handled, nothing to commit).
std::optional<WexoResizePlan> planUniformResize(std::string_view axis, double value, const WexoPaintedBox& box,
                                                const WexoInkHalo& halo, bool scale_strokes,
                                                std::int64_t reference_index, bool* unchanged);

}  // namespace brenlow
